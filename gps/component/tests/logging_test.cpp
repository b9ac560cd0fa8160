// The programming interface II: track logs (record, play, pause, stop), the automatic log's folder,
// names and save dialog, and copying into the log folder.
#include "bound_fixture.h"

#include <plat/sys/fs.h>
#include <plat/sys/fs_fault.h>
#include <plat/win/responders.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>

namespace gps::component::testing {
namespace {

namespace fs = std::filesystem;

// Drives the GPS object's log calls and checks the files left on disk, the returned flags, and the
// calls recorded by the host and the control. Logging holds the helpers for direct calls;
// SaveDialog builds on it for the automatic log, where a stop asks a scripted responder for a path
// and the log is then moved or kept. The recordings accumulate, so tests empty them just before
// the step they judge. A responder has to be set before the stop that shows the dialog.
class Logging : public BoundSystem {
 protected:
  // Some responders capture locals of the test body by reference, and those are gone by now, so
  // the responder is removed before the base class takes the objects down.
  void TearDown() override {
    plat::win::SetSaveDialogResponder(nullptr);
    BoundSystem::TearDown();
  }
  std::string WriteLog(const std::string& name, size_t bytes) {
    return scratch.write_file(name, std::string(bytes, '\0')).string();
  }
  // Takes a pointer to a getter so that one helper reads several flags. The value starts at -1, so
  // a getter that writes nothing cannot pass for 0 or 1.
  LONG Flag(HRESULT (CGpsSystem::*m)(LONG, LONG*)) {  // NOLINT
    LONG v = -1;
    ((*gps).*m)(0, &v);
    return v;
  }
};

// 112 bytes count as 2 readings, which makes 56 bytes each; 111 bytes hold one whole reading and
// 55 bytes over, and the incomplete one is not counted.
TEST_F(Logging, NumLogReadings) {
  const struct {
    size_t bytes;
    LONG count;
  } cases[] = {{112, 2}, {111, 1}, {0, 0}};
  for (const auto& c : cases) {
    Bstr path(WriteLog("n.gpl", c.bytes));
    LONG n = -1;
    ASSERT_EQ(gps->NumLogReadings(0, path, &n), S_OK);
    EXPECT_EQ(n, c.count) << c.bytes;
  }
  Bstr missing((scratch / "missing.gpl").string());
  LONG n = -1;
  gps->NumLogReadings(0, missing, &n);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(gps->NumLogReadings(0, missing, nullptr), E_POINTER);
}

TEST_F(Logging, PlayOfAMissingFileFiresNothing) {
  Connect();
  auto* control = NewRecordingControl();
  gps->AttachControl(0, 3, AsUnknown(control));
  // Drops whatever attaching the control fired, so that the check for no codes covers PlayLog
  // alone.
  control->Clear();
  Bstr missing((scratch / "missing.gpl").string());
  // Starts at a value that is neither 0 nor 1, so the check below proves that PlayLog wrote its
  // answer although the call itself returns S_OK.
  LONG ret = 9;
  ASSERT_EQ(gps->PlayLog(0, missing, 1, &ret), S_OK);
  EXPECT_EQ(ret, 0);
  EXPECT_TRUE(control->Codes().empty());
  EXPECT_EQ(gps->PlayLog(0, missing, 1, nullptr), E_POINTER);
  gps->ControlEvent(0, kControlEventClose);
  control->Release();
}

TEST_F(Logging, RecordPausePlayResumesTheRecording) {
  Bstr path((scratch / "rec.gpl").string());
  LONG ret = 0;
  ASSERT_EQ(gps->RecordLog(0, path, 0, &ret), S_OK);
  EXPECT_EQ(ret, 1);
  EXPECT_EQ(Flag(&CGpsSystem::IsRecording), 1);
  gps->PauseLog(0);
  EXPECT_EQ(Flag(&CGpsSystem::IsPaused), 1);
  Bstr empty("");
  // While a recording is paused, PlayLog continues that recording. The call succeeds but answers
  // 0, because 1 is kept for a playback that started; the flags show recording on and pause off.
  ASSERT_EQ(gps->PlayLog(0, empty, 1, &ret), S_OK);
  EXPECT_EQ(ret, 0) << "a resumed recording is no playback";
  EXPECT_EQ(Flag(&CGpsSystem::IsRecording), 1);
  EXPECT_EQ(Flag(&CGpsSystem::IsPaused), 0);
  LONG old = 0;
  gps->SetLogSpeed(0, 4, &old);
  EXPECT_EQ(gps->SetLogFileIndex(0, 3), E_NOTIMPL);
  gps->StopLog(0);
  EXPECT_EQ(Flag(&CGpsSystem::IsRecording), 0);
}

TEST_F(Logging, StopLogEndsWithCode14) {
  Connect();
  auto* control = NewRecordingControl();
  gps->AttachControl(0, 3, AsUnknown(control));
  control->Clear();
  // No log is running here, yet the stop still fires its code, and fires it once.
  gps->StopLog(0);
  EXPECT_EQ(control->Codes(), (std::vector<LONG>{14}));
  gps->ControlEvent(0, kControlEventClose);
  control->Release();
}

TEST_F(Logging, EnsureFolderAndNames) {
  Connect();
  const std::string nested = (scratch / "a" / "b" / "c").string() + "/";
  // Three levels are absent at this point, so one call has to create the parents as well; the path
  // also ends in a slash, which must not upset it.
  EXPECT_TRUE(CGpsSystem::EnsureFolder(nested, Framework()));
  EXPECT_TRUE(fs::is_directory(scratch / "a" / "b" / "c"));
  EXPECT_TRUE(CGpsSystem::EnsureFolder(nested, Framework())) << "an existing folder";
  // A part of the path is a file: the message, and failure.
  scratch.write_file("file", "x");
  // Empties the host's record so that the count of 1 below is the error message and nothing
  // earlier.
  host->Take();
  IUnknown* messageBox = Framework();
  EXPECT_FALSE(CGpsSystem::EnsureFolder((scratch / "file" / "sub").string(), messageBox));
  ASSERT_EQ(host->calls.size(), 1u);
  // rfind with start position 0 can match only at the beginning, so this is a prefix test; the
  // path that follows in the message is left open.
  EXPECT_EQ(host->calls[0].rfind("message(Quorvel GPS Error: Can't create ", 0), 0u);
  // Names skip what exists; all 1000 taken gives none.
  fs::create_directories(logs);
  std::ofstream(logs + "/NewLogFile1.gpl").put('x');
  EXPECT_EQ(gps->NewLogFileName(), "NewLogFile2.gpl");
  // Number 1 exists already, so the loop fills 2 to 1000. It writes real files because the name
  // search goes by what is in the folder.
  for (int n = 2; n <= 1000; ++n) std::ofstream(logs + "/NewLogFile" + std::to_string(n) + ".gpl").put('x');
  EXPECT_EQ(gps->NewLogFileName(), "");
}

// Fixture for the dialog shown when an automatic log stops. RecordAndStop is void, and its ASSERT
// lines leave only the helper, so a test goes on to its own checks even after one fails there.
class SaveDialog : public Logging {
 protected:
  // The automatic log as a start begins it (no receiver needed), then stopped: the dialog runs.
  void RecordAndStop() {
    Connect();
    gps->StartAutoLogging();
    ASSERT_TRUE(gps->AutoLogStarted());
    ASSERT_TRUE(fs::exists(automatic));
    // What the host recorded while connecting and starting is dropped, so tests that read the
    // calls afterwards see those of the stop alone.
    host->Take();
    gps->StopLog(0);
    EXPECT_FALSE(gps->AutoLogStarted());
  }
  // This initializer runs when the fixture is constructed, before SetUp. The tests assign the path
  // again in their bodies, so that it follows what logs holds by then.
  std::string automatic = logs + "/NewLogFile1.gpl";
  plat::win::SaveDialogShown shown{};
};

TEST_F(SaveDialog, ConfirmedMovesTheLogToTheChosenPath) {
  const std::string chosen = (scratch / "kept.gpl").string();
  plat::win::SetSaveDialogResponder([&](const plat::win::SaveDialogShown& s) {
    shown = s;
    return std::optional<std::string>(chosen);
  });
  automatic = logs + "/NewLogFile1.gpl";
  RecordAndStop();
  EXPECT_EQ(shown.title, "Save GPS Log File As");
  // The length is given because the filter contains null characters: 21 for the description, 5 for
  // the pattern and one null after each make 28. Without it the string would end at the first
  // null.
  EXPECT_EQ(shown.filter, std::string("GPS Log Files (*.gpl)\0*.gpl\0", 28));
  EXPECT_EQ(shown.initial_name, "");
  EXPECT_EQ(shown.stand_in_moves.size(), 1u) << "the hook centres the dialog";
  EXPECT_TRUE(fs::exists(chosen));
  EXPECT_FALSE(fs::exists(automatic));
  EXPECT_FALSE(fs::exists(logs + "/TempLogsvrt.gpx"));
  // After a save the current name is the full chosen path, whereas a running automatic log reports
  // a bare file name.
  EXPECT_EQ(gps->CurrentLogName(), chosen);
  EXPECT_EQ(host->Take(), (std::vector<std::string>{"DialogOwner(2)", "DialogOwner(1)"}));
}

// The chosen path is the very file the save uses in between, so clearing that file away afterwards
// would delete the log the user has just kept.
TEST_F(SaveDialog, SavedOverTheTemporaryFileKeepsTheLog) {
  const std::string temp = logs + "/TempLogsvrt.gpx";
  plat::win::SetSaveDialogResponder(
      [&](const plat::win::SaveDialogShown&) { return std::optional<std::string>(temp); });
  automatic = logs + "/NewLogFile1.gpl";
  RecordAndStop();
  EXPECT_TRUE(fs::exists(temp));
  EXPECT_EQ(gps->CurrentLogName(), temp);
}

TEST_F(SaveDialog, CancelledKeepsTheLogUnderItsAutomaticName) {
  // An optional without a value is how the responder reports that the dialog was cancelled.
  plat::win::SetSaveDialogResponder([](const plat::win::SaveDialogShown&) { return std::optional<std::string>(); });
  automatic = logs + "/NewLogFile1.gpl";
  RecordAndStop();
  EXPECT_TRUE(fs::exists(automatic));
  EXPECT_FALSE(fs::exists(logs + "/TempLogsvrt.gpx"));
}

// A temporary file left by a save whose log could not be put back is kept under a free automatic name;
// a cancelled save whose log cannot be put back says so and leaves it as that temporary file.
TEST_F(SaveDialog, NoTemporaryFileIsThrownAway) {
  plat::win::SetSaveDialogResponder([](const plat::win::SaveDialogShown&) { return std::optional<std::string>(); });
  fs::create_directories(logs);
  const std::string temp = logs + "/TempLogsvrt.gpx";
  // The relative path has to lead to the same file as temp; otherwise no leftover would be waiting
  // in the log folder.
  scratch.write_file("Docs/GPSLogs/TempLogsvrt.gpx", "earlier");
  automatic = logs + "/NewLogFile1.gpl";
  RecordAndStop();
  EXPECT_TRUE(fs::exists(automatic));
  // The log just stopped holds number 1, so the leftover gets the next free number, with its
  // content unchanged.
  EXPECT_EQ(plat::testing::ScratchDir::read_file(logs + "/NewLogFile2.gpl"), "earlier");
  EXPECT_FALSE(fs::exists(temp));
  EXPECT_EQ(host->Take(), (std::vector<std::string>{"DialogOwner(2)", "DialogOwner(1)"}));

  // A second object is used for the failing case. Numbers 1 and 2 are taken by the first half, so
  // its log becomes number 3.
  Holder fresh;
  fresh->SetCookie(gpsCookie);
  fresh->Connect(Framework());
  fresh->StartAutoLogging();
  ASSERT_EQ(fresh->CurrentLogName(), "NewLogFile3.gpl");
  host->Take();
  {
    // Fails only renames that concern the automatic name. The log still reaches the temporary
    // name, so the step that breaks is putting it back after the cancel.
    plat::ScopedFsFault fault([](plat::FsOp op, const std::string& path) {
      return op == plat::FsOp::Rename && path.find("NewLogFile3.gpl") != std::string::npos ? EIO : 0;
    });
    fresh->StopLog(0);
  }
  EXPECT_TRUE(fs::exists(temp)) << "the log stays as the temporary file";
  EXPECT_FALSE(fs::exists(logs + "/NewLogFile3.gpl"));
  const auto calls = host->Take();
  // The message comes between the two DialogOwner calls that also surround a save without errors,
  // hence three calls with the message in the middle.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1], "message(Quorvel GPS Error: Can't save " + logs + "/NewLogFile3.gpl)");
  fresh->Disconnect();
  fresh->FinalRelease();
}

TEST_F(SaveDialog, AFailedCopyKeepsTheLog) {
  scratch.write_file("file", "x");
  // Two ways to fail: first the target's parent is a plain file, so the path cannot exist; then
  // the path is good but the rename to it returns an I/O error.
  for (bool injected : {false, true}) {
    const std::string chosen = injected ? (scratch / "target.gpl").string() : (scratch / "file" / "x.gpl").string();
    plat::win::SetSaveDialogResponder(
        [&](const plat::win::SaveDialogShown&) { return std::optional<std::string>(chosen); });
    // Held in an optional so that the fault is set up only in the second round yet outlives the if
    // block and covers the stop.
    std::optional<plat::ScopedFsFault> fault;
    if (injected) {
      fault.emplace([](plat::FsOp op, const std::string& path) {
        return op == plat::FsOp::Rename && path.find("target.gpl") != std::string::npos ? EIO : 0;
      });
    }
    Holder fresh;
    fresh->SetCookie(gpsCookie);
    fresh->Connect(Framework());
    // Clears the log kept by the round before, so that numbering starts at 1 again and the check
    // for NewLogFile1.gpl holds in both rounds.
    fs::remove_all(logs);
    fresh->StartAutoLogging();
    ASSERT_TRUE(fresh->AutoLogStarted());
    host->Take();
    fresh->StopLog(0);
    fault.reset();
    EXPECT_TRUE(fs::exists(logs + "/NewLogFile1.gpl")) << injected;
    EXPECT_FALSE(fs::exists(chosen)) << injected;
    auto calls = host->Take();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1], "message(Quorvel GPS Error: Can't save " + chosen + ")");
    fresh->Disconnect();
    fresh->FinalRelease();
  }
}

TEST_F(SaveDialog, CopyFileToLogDir) {
  Connect();
  fs::create_directories(logs);
  Bstr source(scratch.write_file("in.gpl", "abc").string());
  LONG ok = 0;
  ASSERT_EQ(gps->CopyFileToLogDir(source, &ok), S_OK);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(plat::testing::ScratchDir::read_file(logs + "/in.gpl"), "abc");
  Bstr self(logs + "/in.gpl");
  // Source and target are the same file here. Opening the target for writing first would empty the
  // source, so the content is read again below.
  gps->CopyFileToLogDir(self, &ok);
  EXPECT_EQ(ok, 1) << "onto itself";
  EXPECT_EQ(plat::testing::ScratchDir::read_file(logs + "/in.gpl"), "abc");
  Bstr missing((scratch / "nothing.gpl").string());
  // A source that does not exist is reported through the flag, while a null flag pointer is an
  // error of the call itself.
  gps->CopyFileToLogDir(missing, &ok);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(gps->CopyFileToLogDir(missing, nullptr), E_POINTER);
}

}  // namespace
}  // namespace gps::component::testing
