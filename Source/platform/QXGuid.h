#pragma once
// 16-byte class, interface and type identifiers, in the field layout and the
// registry text form ("{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}") that settings
// files and logs use.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qx {

struct TGUID {
  uint32_t Data1 = 0;
  uint16_t Data2 = 0;
  uint16_t Data3 = 0;
  uint8_t Data4[8] = {};

  bool operator==(const TGUID&) const = default;
  bool IsNull() const { return *this == TGUID{}; }
};

inline constexpr TGUID GUID_NULL{};

// Upper-case registry form with braces.
std::string GUIDToString(const TGUID& Guid);
// Accepts the registry form with or without braces, either case; nothing for
// anything else.
std::optional<TGUID> StringToGUID(std::string_view Text);

// The RFC 4122 version-5 identifier of Name in the URL namespace.
TGUID NameBasedGUID(std::string_view Name);

// Media subtypes built on the standard base {XXXXXXXX-0000-0010-8000-00AA00389B71}
// from a wave-format tag or a four-character code (first character lowest).
TGUID BaseSubtype(uint32_t First);
TGUID WaveFormatSubtype(uint16_t Tag);
TGUID FourCCSubtype(std::string_view FourCC);
// True when Guid lies on that base.
bool IsBaseSubtype(const TGUID& Guid);

}  // namespace qx
