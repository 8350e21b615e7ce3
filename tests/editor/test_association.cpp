// The .tvr file association under a temporary XDG folder.
// Layer: tests (plain C++).
#include "editor/association.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace kelmore::editor {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes; a file that cannot be opened reads as an empty string.
std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class Association : public testing::Test {
 protected:
  void SetUp() override {
    // The folder is named by process id and removed before use, so files left by an earlier run
    // under the same id cannot change the results.
    root = fs::temp_directory_path() / ("kelmore-assoc-" + std::to_string(::getpid()));
    fs::remove_all(root);
    places = {root / "data", root / "config"};
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path root;
  AssociationPlaces places;
};

// The program path holds a blank, so the Exec line must quote it; the icon line carries the icon
// path unchanged.
TEST_F(Association, writes_mime_type_desktop_entry_and_default) {
  fs::create_directories(root / "share");
  std::ofstream(root / "share/icon.png") << "png";
  const AssociationResult r =
      registerTvrAssociation(places, "/opt/kel more/kelmore", root / "share/icon.png");
  ASSERT_TRUE(r.ok) << r.error;
  const std::string mime = readText(root / "data/mime/packages/kelmore-vantelfile.xml");
  EXPECT_NE(mime.find("<mime-type type=\"application/x-vantelfile\">"), std::string::npos);
  EXPECT_NE(mime.find("<glob pattern=\"*.tvr\"/>"), std::string::npos);
  EXPECT_EQ(readText(root / "data/applications/kelmore.desktop"),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Kelmore\n"
            "Exec=\"/opt/kel more/kelmore\" %f\n"
            "Icon=" +
                (root / "share/icon.png").string() + "\n" +
                "MimeType=application/x-vantelfile;\n"
                "Terminal=false\n");
  EXPECT_EQ(readText(root / "config/mimeapps.list"),
            "[Default Applications]\napplication/x-vantelfile=kelmore.desktop\n");
}

// Only the x-vantelfile line under Default Applications is replaced; the other section and the
// lines after it keep their text and order.
TEST_F(Association, keeps_the_other_lines_of_mimeapps_list) {
  fs::create_directories(root / "config");
  std::ofstream(root / "config/mimeapps.list") << "[Added Associations]\ntext/plain=a.desktop;\n"
                                                  "[Default Applications]\n"
                                                  "application/x-vantelfile=old.desktop\n"
                                                  "text/html=b.desktop\n";
  ASSERT_TRUE(registerTvrAssociation(places, "/usr/bin/kelmore", {}).ok);
  EXPECT_EQ(readText(root / "config/mimeapps.list"),
            "[Added Associations]\ntext/plain=a.desktop;\n"
            "[Default Applications]\n"
            "application/x-vantelfile=kelmore.desktop\n"
            "text/html=b.desktop\n");
}

TEST_F(Association, exec_line_quotes_and_escapes_the_program) {
  EXPECT_EQ(desktopExecLine("/usr/bin/kelmore"), "\"/usr/bin/kelmore\" %f");
  EXPECT_EQ(desktopExecLine("/a/$x`y\"z\\/100%/k"), "\"/a/\\$x\\`y\\\"z\\\\/100%%/k\" %f");
}

// A plain file named "data" makes creating data/mime/packages fail, and the error is that folder's
// path followed by the system's message; a program path that is not absolute gets its own error.
TEST_F(Association, failure_is_reported) {
  // A file where the data folder should be.
  fs::create_directories(root);
  std::ofstream(root / "data") << "x";
  const AssociationResult r = registerTvrAssociation(places, "/usr/bin/kelmore", {});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, (root / "data/mime/packages").string() + ": Not a directory");
  const AssociationResult relative = registerTvrAssociation(places, "kelmore", {});
  EXPECT_FALSE(relative.ok);
  EXPECT_EQ(relative.error, "kelmore: not a usable program path");
}

// A registration refused at any of its three files changes none of them: the desktop never holds an entry
// without its type, nor a default for an entry that is not there.
struct RefusedCase {
  const char* name;
  const char* blocked;  // the file, under the temporary root, that is a folder rather than a file
};
// Each case puts a directory where one of the three files would go, so writing that one file
// fails.
const RefusedCase kRefused[] = {
    {"mime_package", "data/mime/packages/kelmore-vantelfile.xml"},
    {"desktop_entry", "data/applications/kelmore.desktop"},
    {"mimeapps_list", "config/mimeapps.list"},
};
// Gives each case's name in test output in place of raw bytes.
void PrintTo(const RefusedCase& c, std::ostream* os) {
  *os << c.name;
}

class AssociationRefused : public Association, public testing::WithParamInterface<RefusedCase> {};

TEST_P(AssociationRefused, changes_none_of_its_files) {
  const fs::path blocked = root / GetParam().blocked;
  fs::create_directories(blocked);
  fs::create_directories(root / "config");
  const std::string userDefaults = "[Default Applications]\ntext/html=b.desktop\n";
  // The user's own defaults are written first, except where mimeapps.list is the blocked path, so
  // the test can check they survive the refusal.
  if (blocked != root / "config/mimeapps.list") std::ofstream(root / "config/mimeapps.list") << userDefaults;

  const AssociationResult r = registerTvrAssociation(places, "/usr/bin/kelmore", {});
  EXPECT_FALSE(r.ok);
  // rfind with position 0 matches only at the start: the error must begin with the blocked path
  // and ": ".
  EXPECT_EQ(r.error.rfind(blocked.string() + ": ", 0), 0u) << r.error;
  for (const char* file : {"data/mime/packages/kelmore-vantelfile.xml", "data/applications/kelmore.desktop",
                           "config/mimeapps.list"}) {
    const fs::path path = root / file;
    // The blocked path must still be a directory, mimeapps.list must hold exactly the defaults
    // written before, and the other files must not exist.
    if (path == blocked) {
      EXPECT_TRUE(fs::is_directory(path)) << file;
    } else if (path == root / "config/mimeapps.list") {
      EXPECT_EQ(readText(path), userDefaults);
    } else {
      EXPECT_FALSE(fs::exists(path)) << file;
    }
  }
}

// Each test is named after its case, for example changes_none_of_its_files/mime_package.
INSTANTIATE_TEST_SUITE_P(association, AssociationRefused, testing::ValuesIn(kRefused),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace kelmore::editor
