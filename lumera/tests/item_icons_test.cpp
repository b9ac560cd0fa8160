// Code 11: item icons loaded from files once per name, the category's icon file for an item without one,
// the default icon for a file that cannot be loaded, 0 when no file is named. Code 12: the host's status
// line.
#include "component_fixture.h"
#include "search_fakes.h"

#include <plat/sys/module.h>
#include <plat/win/icon.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace lumera::testing {
namespace {

class IconItem : public plat::ComObjectRoot, public IQuorvelFramework_ResultItem, LiveCount {
 public:
  QV_COM_MAP_BEGIN(IconItem)
  QV_COM_ENTRY(IID_IQuorvelFramework_ResultItem, IQuorvelFramework_ResultItem)
  QV_COM_MAP_END()
  HRESULT GetIconFileName(BSTR* name) override {
    *name = B(file);
    return S_OK;
  }
  HRESULT GetFeatureCode(LONG* code) override {
    *code = featureCode;
    return S_OK;
  }
  std::string file;
  LONG featureCode = 0;
};

class RecordingStatus : public plat::ComObjectRoot, public IQuorvelFramework_StatusText, LiveCount {
 public:
  QV_COM_MAP_BEGIN(RecordingStatus)
  QV_COM_ENTRY(IID_IQuorvelFramework_StatusText, IQuorvelFramework_StatusText)
  QV_COM_MAP_END()
  HRESULT SetText(SHORT, BSTR) override { return S_OK; }
  HRESULT ShowMessageText(SHORT cookie, BSTR text) override {
    log.push_back(std::to_string(cookie) + ":" + S(text));
    return S_OK;
  }
  std::vector<std::string> log;
};

// The deliverable's 11 x 12 icons: the default result icon and the map menu's radius and along-the-way
// item icons.
TEST(ComponentResources, ItemIconsOfElevenByTwelve) {
  RegisterLumeraResources();
  for (uint32_t id : {kIconDefaultResult, kIconRadiusItems, kIconAlongTheWayItems}) {
    HICON icon = plat::win::LoadResourceIcon(plat::this_module(), id, 11, 12, false);
    ASSERT_NE(icon, nullptr) << id;
    plat::win::IconPicture picture;
    ASSERT_TRUE(plat::win::IconPictureOf(icon, &picture));
    EXPECT_EQ(picture.cx, 11);
    EXPECT_EQ(picture.cy, 12);
    // The menu icons are drawn over a transparent ground.
    const auto transparent = std::count(picture.mask.begin(), picture.mask.end(), 1);
    if (id != kIconDefaultResult) EXPECT_GT(transparent, 60) << id;
    DestroyIcon(icon);
  }
}

TEST_F(ComponentTest, ItemIconsAreLoadedOncePerFile) {
  const std::filesystem::path source = std::filesystem::path(LUMERA_DEFAULTS_PATH).parent_path().parent_path().parent_path();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("lumera_icons_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string good = (dir / "coffee.ico").string(), bad = (dir / "bad.ico").string();
  std::filesystem::copy_file(source / "tools/ambrel_ref/reference/icons/coffee.ico", good,
                             std::filesystem::copy_options::overwrite_existing);
  std::ofstream(bad) << "not an icon";
  plat::ComObject<FakeSearchHost>* catalog = nullptr;
  plat::CreateObject(&catalog);
  plat::ComPtr<IUnknown> catalogKeep(catalog->GetControllingUnknown());
  catalog->GetControllingUnknown()->Release();
  catalog->iconFiles = {{0x08815000, good}};
  fw_->provide_service(IID_IQuorvelFramework_CategoryCatalog, catalogKeep.get());
  c().Connect(fw());
  auto icon = [&](const std::string& file, LONG featureCode = 0) {
    plat::ComObject<IconItem>* item = nullptr;
    plat::CreateObject(&item);
    item->file = file;
    item->featureCode = featureCode;
    plat::ComPtr<IUnknown> keep(item->GetControllingUnknown());
    item->GetControllingUnknown()->Release();
    VARIANT r = send(LCMD_GET_ITEM_ICON, {Ptr(keep.get())});
    EXPECT_EQ(r.vt, VT_I4);
    return static_cast<uint32_t>(plat::VariantI4(r));
  };
  const uint32_t first = icon(good);
  EXPECT_NE(first, 0u);
  EXPECT_NE(first, plat::handle_to_u32(c().defaultIcon()));
  EXPECT_EQ(icon(good), first);  // cached
  EXPECT_EQ(icon(bad), plat::handle_to_u32(c().defaultIcon()));
  EXPECT_EQ(icon((dir / "missing.ico").string()), plat::handle_to_u32(c().defaultIcon()));
  EXPECT_EQ(icon(""), 0u);
  // Without a file of its own: the category's file, loaded once with the rest; a category the catalog
  // has no file for: none.
  EXPECT_EQ(icon("", 0x08815000), first);
  EXPECT_EQ(icon("", 7), 0u);
  EXPECT_EQ(c().itemIconCount(), 3u);
  VARIANT none = send(LCMD_GET_ITEM_ICON, {Ptr(nullptr)});
  EXPECT_EQ(plat::VariantI4(none), 0);
  c().Disconnect();
  fw_->provide_service(IID_IQuorvelFramework_CategoryCatalog, nullptr);
  catalogKeep.reset();
  std::filesystem::remove_all(dir);
  EXPECT_EQ(live_search_objects(), 0);
}

TEST_F(ComponentTest, HostMessagesGoToTheStatusLine) {
  plat::ComObject<RecordingStatus>* status = nullptr;
  plat::CreateObject(&status);
  held_.push_back(status->GetControllingUnknown());
  fw_->provide_service(IID_IQuorvelFramework_StatusText, status->GetControllingUnknown());
  c().SetCookie(6);
  c().Connect(fw());
  VARIANT text = Empty();
  plat::SetVariantBstr(text, B("Searching..."));
  send(LCMD_SHOW_HOST_MESSAGE, {text});
  VariantClear(&text);
  EXPECT_EQ(status->log, (std::vector<std::string>{"6:Searching..."}));
  c().Disconnect();
}

}  // namespace
}  // namespace lumera::testing
