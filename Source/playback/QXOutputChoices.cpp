#include "QXOutputChoices.h"

#include "QXMediaFramework.h"

namespace qx {

namespace {

// CreateAudioOutput and the graph builder's video output take "null" for
// an output that discards in real time.
constexpr char NullOutputName[] = "null";
constexpr char NullOutputCaption[] = "Null output (discards everything)";

}  // namespace

std::vector<TOutputChoice> AudioOutputChoices() {
  std::vector<TOutputChoice> choices;
  for (const std::string& device : AudioOutputDevices()) choices.push_back({device, device});
  choices.push_back({NullOutputName, NullOutputCaption});
  return choices;
}

std::vector<TOutputChoice> VideoOutputChoices() { return {{NullOutputName, NullOutputCaption}}; }

}  // namespace qx
