// Subtitle files in the code pages other programs write: detected when the
// file is not UTF-8, converted, or read in the code page the user chose.

#include <gtest/gtest.h>
#include <iconv.h>

#include "QXTextEncoding.h"
#include "SubtitleEncoding.h"
#include "SubtitleSamples.h"
#include "TestSupport.h"
#include "USubtitles.h"

namespace qx {
namespace {

// Text in Charset, converted with iconv (the test's own way to write files
// as the programs of those systems do).
std::string Encode(std::string_view utf8, const char* charset) {
  const iconv_t cd = iconv_open(charset, "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::string out(utf8.size() * 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  char* to = out.data();
  size_t toLeft = out.size();
  const size_t result = iconv(cd, &in, &inLeft, &to, &toLeft);
  iconv_close(cd);
  if (result == static_cast<size_t>(-1)) return {};
  out.resize(out.size() - toLeft);
  return out;
}

std::string SubRip(const std::vector<std::string>& texts) {
  std::string file;
  for (size_t k = 0; k < texts.size(); ++k)
    file += std::to_string(k + 1) + "\r\n00:00:0" + std::to_string(k) + ",000 --> 00:00:0" + std::to_string(k) +
            ",900\r\n" + texts[k] + "\r\n\r\n";
  return file;
}

bool HasC1OrInvalid(std::string_view text) {
  if (!IsValidUTF8(text)) return true;
  size_t pos = 0;
  uint32_t c = 0;
  while (pos < text.size())
    if (NextCodePoint(text, pos, c) && c >= 0x80 && c <= 0x9F) return true;
  return false;
}

class SubtitleEncoding : public ::testing::Test {
 protected:
  std::vector<std::string> Read(std::string_view bytes, std::string_view encoding = AutoSubtitleEncoding) {
    const std::string path = FDir.File("file.srt");
    qxtest::WriteFile(path, bytes);
    std::unique_ptr<TSubtitles> track;
    std::vector<std::string> texts;
    if (LoadSubtitles(track, path, 0, false, true, 0, encoding))
      for (const TSubtitleItem& item : track->All()) texts.push_back(item.Text);
    return texts;
  }
  qxtest::TTempDir FDir;
};

// Files written in the code pages of Central Europe, Cyrillic, Greek, Hebrew,
// Arabic, Chinese and Japanese systems read as their authors wrote them.
TEST_F(SubtitleEncoding, LegacyCodePagesAreDetected) {
  const std::vector<std::string> cyrillic = {"Съешь же ещё этих мягких французских булок.",
                                             "Я не знаю, где он сейчас находится.",
                                             "Мы вернёмся домой только завтра вечером.",
                                             "Почему ты никогда не слушаешь меня?"};
  const struct {
    const char* Charset;
    std::vector<std::string> Texts;
  } cases[] = {
      {"WINDOWS-1250",
       {"Příliš žluťoučký kůň úpěl ďábelské ódy.", "Řekl jsem ti, že se vrátíme až zítra večer.",
        "Zażółć gęślą jaźń, powiedział cicho.", "Nikdo neví, kde je teď ten člověk."}},
      {"WINDOWS-1251", cyrillic},
      {"KOI8-R", cyrillic},
      {"WINDOWS-1253",
       {"Άκου, δεν ξέρω πού βρίσκεται τώρα ο φίλος μου.", "Θα γυρίσουμε σπίτι μόνο αύριο το βράδυ.",
        "Γιατί δεν με ακούς ποτέ όταν σου μιλάω;", "Ήταν μια πολύ μεγάλη μέρα για όλους μας."}},
      {"WINDOWS-1255",
       {"אני לא יודע איפה הוא נמצא עכשיו.", "נחזור הביתה רק מחר בערב.",
        "למה אתה אף פעם לא מקשיב לי כשאני מדבר?", "זה היה יום ארוך מאוד בשבילנו."}},
      {"WINDOWS-1256",
       {"لا أعرف أين هو الآن.", "سنعود إلى البيت مساء الغد فقط.", "لماذا لا تستمع إلي أبدا عندما أتكلم؟",
        "كان ذلك يوما طويلا جدا بالنسبة لنا."}},
      {"GBK", {"我不知道他现在在哪里。", "我们明天晚上才回家。", "你为什么从来不听我说话？", "对我们来说，这是非常漫长的一天。"}},
      {"GB18030", {"我不知道他现在在哪里。", "我们明天晚上才回家。", "你为什么从来不听我说话？", "对我们来说，这是非常漫长的一天。"}},
      {"BIG5", {"我不知道他現在在哪裡。", "我們明天晚上才回家。", "你為什麼從來不聽我說話？", "對我們來說，這是非常漫長的一天。"}},
      {"SHIFT_JIS",
       {"彼が今どこにいるのか分かりません。", "私たちは明日の夜に家に帰ります。", "どうして私の話を聞いてくれないの？",
        "それは私たちにとってとても長い一日でした。"}},
  };
  for (const auto& c : cases) {
    const std::string bytes = Encode(SubRip(c.Texts), c.Charset);
    ASSERT_FALSE(bytes.empty()) << c.Charset;
    ASSERT_FALSE(IsValidUTF8(bytes)) << c.Charset;
    EXPECT_EQ(Read(bytes), c.Texts) << c.Charset;
  }
}

// Real files from another subtitle editor's test data (see Files/README.md).
TEST_F(SubtitleEncoding, RealFilesFromOtherPrograms) {
  const struct {
    const char* File;
    size_t Entries;
    size_t Index;
    const char* Text;
  } cases[] = {
      {"windows-1250.srt", 28, 20, "A, Điđi?"},
      {"windows-1250.srt", 28, 5, "Dolazi ovamo!\r\n-Mi ćemo to srediti, gospodine."},
      {"windows-1251.srt", 24, 4, "Бесмртници."},
      {"windows-1251.srt", 24, 21, "Зове се Кејн."},
  };
  for (const auto& c : cases) {
    const auto texts = Read(qxtest::ReadFile(std::string(QX_SUBTITLE_FILES) + "/" + c.File));
    ASSERT_EQ(texts.size(), c.Entries) << c.File;
    EXPECT_EQ(texts[c.Index], c.Text) << c.File;
    for (const std::string& text : texts) EXPECT_EQ(text.find("\xEF\xBF\xBD"), std::string::npos) << text;
  }
}

// The user's choice names the code page of files that are not UTF-8; a UTF-8
// file stays UTF-8, and a name no converter knows leaves the choice to the
// detector.
TEST_F(SubtitleEncoding, UserChoiceOfCodePage) {
  const std::vector<std::string> russian = {"Я не знаю, где он сейчас находится."};
  const std::string cp1251 = Encode(SubRip(russian), "WINDOWS-1251");
  EXPECT_EQ(Read(cp1251, "windows-1251"), russian);
  EXPECT_EQ(Read(cp1251, "no-such-code-page"), russian);
  const auto asKoi8 = Read(cp1251, "koi8-r");
  ASSERT_EQ(asKoi8.size(), 1u);
  EXPECT_EQ(asKoi8[0], DecodeSubtitleText(Encode(russian[0], "WINDOWS-1251"), "koi8-r"));
  EXPECT_NE(asKoi8, russian);
  EXPECT_EQ(Read(SubRip(russian), "windows-1250"), russian);
}

// CPC-600 and Captions DAT mark their lines with bytes above 127, which read
// as different letters in each code page: the formats are found in any.
TEST_F(SubtitleEncoding, ByteMarkersInAnyCodePage) {
  for (const qxtest::TSubtitleSample& sample : qxtest::SubtitleSamples()) {
    if (sample.Format != 5 && sample.Format != 9) continue;
    for (const char* encoding : {"windows-1250", "windows-1251", "koi8-r"}) {
      const std::string path = FDir.File("markers.txt");
      qxtest::WriteFile(path, sample.Text);
      std::unique_ptr<TSubtitles> track;
      ASSERT_TRUE(LoadSubtitles(track, path, 0, false, true, sample.FrameRate, encoding)) << encoding;
      EXPECT_EQ(track->FormatIndex(), sample.Format) << encoding;
      EXPECT_EQ(track->Count(), static_cast<int32_t>(sample.Items.size())) << encoding;
      EXPECT_EQ(track->Items(0).Text, sample.Items[0].Text) << encoding;
    }
  }
}

// Bytes that are no character of the file's code page, and C1 controls in
// any file, never reach the track as control characters: a C1 control stands
// for the Windows-1252 character of its byte (or U+FFFD where there is none).
TEST(SubtitleDecoding, NoC1ControlsReachTheText) {
  const struct {
    std::string Bytes;
    const char* Encoding;
    const char* Text;
  } cases[] = {
      {"caf\xE9 \x93ok\x94 \x81", "auto", "caf\xC3\xA9 \xE2\x80\x9Cok\xE2\x80\x9D \xEF\xBF\xBD"},
      {"\xC2\x93quoted\xC2\x94", "auto", "\xE2\x80\x9Cquoted\xE2\x80\x9D"},    // UTF-8 of a Latin-1 round trip
      {"\xEF\xBB\xBF" "caf\xC3\xA9 caf\xE9", "auto", "caf\xC3\xA9 caf\xC3\xA9"},  // marked UTF-8 with a stray byte
      {"\x80\x9D", "iso-8859-1", "\xE2\x82\xAC\xEF\xBF\xBD"},
      {"\x98", "windows-1251", "\xEF\xBF\xBD"},  // unassigned in Windows-1251
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeSubtitleText(c.Bytes, c.Encoding), c.Text) << c.Bytes;
  std::string everyByte;
  for (int b = 1; b < 256; ++b) everyByte += static_cast<char>(b);
  for (const char* encoding : {"auto", "iso-8859-5", "koi8-r", "shift_jis", "utf-8"})
    EXPECT_FALSE(HasC1OrInvalid(DecodeSubtitleText(everyByte, encoding))) << encoding;
}

}  // namespace
}  // namespace qx
