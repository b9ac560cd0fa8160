// The texts of the search runner's messages and prompts and of the place and region choice.
#include <lumera/component/search_strings.h>

#include <plat/res/resources.h>
#include <plat/sys/module.h>

namespace lumera {

// Gives the texts their ids; the search code reads them back through LumeraString, so this has to
// run before the first lookup. Most texts with placeholders go to a printf-style Format, which
// trusts the text: the number, order and type of the placeholders must match the call. kStrZoomIn
// takes an integer through %d, while kStrTooManyCategories takes two counts already turned into
// text by Grouped and therefore uses %s.
void RegisterSearchStrings() {
  // The kStrWord texts name the single keyword first, the kStrWords texts leave it out: "pizza"
  // with 12 matches gives "<b>pizza</b> matches <b>12</b> categories", two keywords give "Your
  // keywords match <b>12</b> categories". Swapping the two forms would shift the arguments.
  // kStrFromOne begins with a line break because it follows the name inside a question;
  // kStrFromSeveral stays on one line because it ends a list row.
  plat::res::RegisterStrings(
      plat::this_module(),
      {
          {kStrFromOne, "\nfrom: %s"},
          {kStrZoomIn, "Zoom in to at least zoom level %d to perform this search."},
          {kStrSearchFailed, "Unable to complete your search."},
          {kStrMoreInformation, "More information is needed to conduct your search."},
          {kStrAlongNamedRoute, "Find items along <b>%s</b>?"},
          {kStrAlongRoute, "Find items along your route?"},
          {kStrNeedCalculatedRoute,
           "You must have an <i>active, calculated</i> route in order\nto perform a <b>Within Current Route</b> "
           "search.\nSelect or create a route."},
          {kStrRegionAmbiguous,
           "The region that you have entered is <b>ambiguous.</b> Please select one of the listed regions."},
          {kStrProductRegion, "Product region <b>%s</b> is undefined."},
          {kStrPlaces, "There are %ld places matching <b>%s</b>. Choose the one you wish to search."},
          {kStrPlacesAtLeast, "There are at least %ld places matching <b>%s</b>. Choose the one you wish to search."},
          {kStrTooManyCategories,
           "Your keywords found %s categories (%s maximum allowed).\nPlease choose more specific keywords."},
          {kStrFromSeveral, " [from: %s]"},
          {kStrWordsCategories, "Your keywords match <b>%s</b> categories. Choose the ones you wish to search."},
          {kStrWordsHeadings, "Your keywords match <b>%s</b> headings. Choose the ones you wish to search."},
          {kStrWordsCategory, "Your keywords match the category %s.\nSearch this category?"},
          {kStrWordsHeading, "Your keywords match the heading %s.\nSearch this heading?"},
          {kStrWordCategories, "<b>%s</b> matches <b>%s</b> categories. Choose the ones you wish to search."},
          {kStrWordHeadings, "<b>%s</b> matches <b>%s</b> headings. Choose the ones you wish to search."},
          {kStrWordCategory, "<b>%s</b> matches the category <b>%s</b>.\nSearch this category?"},
          {kStrWordHeading, "<b>%s</b> matches the heading <b>%s</b>.\nSearch this heading?"},
          {kStrRegionTooLarge, "The area of the requested region is too large to search."},
          {kStrResultLimit, "Only %s of your %s results can be listed at one time."},
          {kStrResultLimitMore,
           "However, the entire results can be sorted to show a different %s items in the list.\nYou may interrupt "
           "at any time without losing the results already collected.\nContinue collecting more results?"},
          {kStrWithin, "Within %s..."},
          {kStrFindTravelPois, "&Find Travel POIs"},
          {kStrDeleteMapTag, "Delete MapTa&g"},
          {kStrAlongTheWay, "Along the Way"},
          {kStrByRadius, "by Radius"},
      });
}

}  // namespace lumera
