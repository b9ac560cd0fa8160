// The user's locale identifier and the English names of the usual Windows locales.
#include <plat/text/locale.h>

#include <plat/text/format.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The names point at string literals, so entries own nothing and the pointers stay valid for the
// whole run.
struct LocaleNames {
  LCID lcid;
  const char* language;
  const char* country;
};

// Searched linearly by `lcid`, so the order is free. Keep the ids unique: the search runs to the
// end and a later duplicate would win.
constexpr LocaleNames kLocales[] = {
    {1025, "Arabic", "Saudi Arabia"},   {1028, "Chinese", "Taiwan"},         {1029, "Czech", "Czech Republic"},
    {1030, "Danish", "Denmark"},        {1031, "German", "Germany"},         {1032, "Greek", "Greece"},
    {1033, "English", "United States"}, {1034, "Spanish", "Spain"},          {1035, "Finnish", "Finland"},
    {1036, "French", "France"},         {1037, "Hebrew", "Israel"},          {1038, "Hungarian", "Hungary"},
    {1039, "Icelandic", "Iceland"},     {1040, "Italian", "Italy"},          {1041, "Japanese", "Japan"},
    {1042, "Korean", "Korea"},          {1043, "Dutch", "Netherlands"},      {1044, "Norwegian (Bokmal)", "Norway"},
    {1045, "Polish", "Poland"},         {1046, "Portuguese", "Brazil"},      {1049, "Russian", "Russia"},
    {1053, "Swedish", "Sweden"},        {1055, "Turkish", "Turkey"},         {2052, "Chinese", "People's Republic of China"},
    {2055, "German", "Switzerland"},    {2057, "English", "United Kingdom"}, {2058, "Spanish", "Mexico"},
    {2060, "French", "Belgium"},        {2064, "Italian", "Switzerland"},    {2067, "Dutch", "Belgium"},
    {2070, "Portuguese", "Portugal"},   {3079, "German", "Austria"},         {3081, "English", "Australia"},
    {3082, "Spanish", "Spain"},         {3084, "French", "Canada"},          {4105, "English", "Canada"},
    {4108, "French", "Switzerland"},    {5129, "English", "New Zealand"},    {6153, "English", "Ireland"},
};

// 0 means "no override", so storing 0 hands control back to the environment.
std::atomic<LCID> g_testLcid{0};

// Read again on each call, so a changed variable takes effect at once. Unset, empty or unusable
// text falls back to 1033.
LCID EnvironmentLcid() {
  const char* text = std::getenv("QUORVEL_LCID");
  if (!text || !*text) return 1033;
  char* end = nullptr;
  unsigned long value = std::strtoul(text, &end, 0);  // decimal, or hex after 0x
  // `*end` rejects trailing characters, as in "1031x"; the upper bound matters where unsigned long
  // is wider than 32 bits.
  if (!end || *end || value == 0 || value > 0xFFFFFFFFul) return 1033;
  return static_cast<LCID>(value);
}

}  // namespace

// The override set for tests wins over the environment.
LCID GetUserDefaultLCID() {
  LCID test = g_testLcid.load();
  return test ? test : EnvironmentLcid();
}

int GetLocaleInfoA(LCID locale, LCTYPE type, char* data, int size) {
  if (type != LOCALE_SENGLANGUAGE && type != LOCALE_SENGCOUNTRY) return 0;
  std::string text;
  for (const LocaleNames& l : kLocales) {
    if (l.lcid == locale) text = type == LOCALE_SENGLANGUAGE ? l.language : l.country;
  }
  // Unlisted ids still get a name: 9999 yields "LCID 9999" for both language and country.
  if (text.empty()) text = plat::format("LCID %lu", locale);
  // Counts the terminator, so "German" needs 7. Size 0 only asks for that number; a buffer that is
  // too small gets 0 back and is left untouched.
  const int needed = static_cast<int>(text.size()) + 1;
  if (size == 0) return needed;
  if (!data || size < needed) return 0;
  std::memcpy(data, text.c_str(), static_cast<size_t>(needed));
  return needed;
}

namespace plat {
void set_user_lcid_for_testing(LCID lcid) { g_testLcid.store(lcid); }
}  // namespace plat
