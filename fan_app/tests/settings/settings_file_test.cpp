/*
 * Checks how the list of connections is written to its settings file and read back, first as bytes
 * in memory and then on disk. The expected files are spelled out byte for byte, so a change of
 * format shows up here. Damaged input must still give a usable list, which in turn can be saved
 * and loaded without change. The disk tests lead the documents folder to a temporary directory
 * through an environment variable and also cover a file that is absent, unreadable or impossible
 * to write.
 */
#include "settings/connection_settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace talso::settings {
namespace {

const ConnectionItem Kitchen{QStringLiteral("Kitchen"), QStringLiteral("0123456789ABCDEF")};
// The Cyrillic name makes the expected files cover UTF-8 text beyond ASCII.
const ConnectionItem Bath{QStringLiteral("Ванная"), QStringLiteral("FEDCBA9876543210")};

// Builds a file as the program writes it: the UTF-8 byte order mark, then each line ended by CR
// LF. An empty string gives a blank line, which closes every section.
QByteArray lines(std::initializer_list<const char*> lines) {
    QByteArray bytes("\xEF\xBB\xBF");
    for (const char* line : lines)
        bytes.append(line).append("\r\n");
    return bytes;
}

// The default item is counted in the amount but has no section of its own, so a list without user
// items has an amount of 1.
const QByteArray FirstStartFile = lines({
    "[Parameters]",
    "Chosen number of connection=0",
    "Amount of connections=1",
    "",
});

// Leaves out the default item, so damaged files can be compared by what was read from their
// sections.
std::vector<ConnectionItem> items(const ConnectionList& list) {
    return list.userItems();
}

struct EditCase {
    const char* name;
    // Applied to a fresh list that holds only the default item.
    std::function<void(ConnectionList&)> edit;
    QByteArray file;
};

void PrintTo(const EditCase& value, std::ostream* out) {
    *out << value.name;
}

class SettingsFileContentTest : public testing::TestWithParam<EditCase> {};

TEST_P(SettingsFileContentTest, FileHoldsTheListByteForByteAndLoadsBack) {
    ConnectionList list;
    GetParam().edit(list);
    const QByteArray bytes = serializeConnectionList(list);
    EXPECT_EQ(bytes, GetParam().file);
    // The same bytes must also load to an equal list, so writer and parser cannot drift apart.
    EXPECT_EQ(parseConnectionList(bytes), list);
}

// append() returns the index of the new item, and the cases pass it on to select(). One added fan
// therefore gives a chosen number of 1 and an amount of 2, the default item included.
INSTANTIATE_TEST_SUITE_P(
    SettingsFile, SettingsFileContentTest,
    testing::Values(
        EditCase{"FirstStart", [](ConnectionList&) {}, FirstStartFile},
        EditCase{
            "AddedFanIsChosen", [](ConnectionList& list) { list.select(list.append(Kitchen)); },
            lines({"[Parameters]", "Chosen number of connection=1", "Amount of connections=2", "",
                   "[1]", "Name of connection=Kitchen", "Device ID=0123456789ABCDEF", ""})},
        EditCase{"EditedFanKeepsItsSection",
                 [](ConnectionList& list) {
                     list.append(Kitchen);
                     list.select(list.append(Bath));
                     // Item 1 is edited while item 2 is chosen: the edit moves neither the section
                     // nor the choice.
                     list.edit(1, {QStringLiteral("Hall"), QStringLiteral("00000000000000AA")});
                 },
                 lines({"[Parameters]", "Chosen number of connection=2", "Amount of connections=3",
                        "", "[1]", "Name of connection=Hall", "Device ID=00000000000000AA", "",
                        "[2]", "Name of connection=Ванная", "Device ID=FEDCBA9876543210", ""})},
        EditCase{
            "RemovedFanRenumbersTheRest",
            [](ConnectionList& list) {
                list.append(Kitchen);
                list.append(Bath);
                // The second fan moves up from index 2 to 1, and section numbers follow the index,
                // so it is written as [1].
                list.remove(1);
            },
            lines({"[Parameters]", "Chosen number of connection=0", "Amount of connections=2", "",
                   "[1]", "Name of connection=Ванная", "Device ID=FEDCBA9876543210", ""})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsFileContent, ExplicitChosenNumberOverridesTheSelection) {
    ConnectionList list;
    list.append(Kitchen);
    // The second argument goes into the file in place of the list's own selection, which is 0
    // here. With -1 the file gets that 0.
    EXPECT_TRUE(serializeConnectionList(list, 1).contains("Chosen number of connection=1\r\n"));
    EXPECT_TRUE(serializeConnectionList(list, -1).contains("Chosen number of connection=0\r\n"));
}

TEST(SettingsFileContent, LineBreakInANameCannotSplitTheFile) {
    ConnectionList list;
    list.append({QStringLiteral("Fan\r\n[Parameters]"), QStringLiteral("0123456789ABCDEF")});
    const ConnectionList reloaded = parseConnectionList(serializeConnectionList(list));
    ASSERT_EQ(reloaded.count(), 2);
    // CR and LF each become a space, hence the two spaces. Written as they are, they would put
    // "[Parameters]" on a line of its own, where it reads as a section header.
    EXPECT_EQ(reloaded.name(1), QStringLiteral("Fan  [Parameters]"));
}

struct DamagedFile {
    const char* name;
    QByteArray bytes;
    // The user items expected after loading, without the default one.
    std::vector<ConnectionItem> items;
    int selected;
};

void PrintTo(const DamagedFile& value, std::ostream* out) {
    *out << value.name;
}

// Stands for a number that the amount covers but that has no section in the file.
const ConnectionItem Nameless{};

class DamagedFileTest : public testing::TestWithParam<DamagedFile> {};

TEST_P(DamagedFileTest, LoadsWhatCanBeRead) {
    const DamagedFile& c = GetParam();
    const ConnectionList list = parseConnectionList(c.bytes);
    // The amount decides how many items there are, and sections fill them by number. An amount of
    // 4 is the default item plus three, so a file with only [2] gives an empty item, Kitchen and
    // another empty item. An amount that is negative, not a number or too large for an integer
    // leaves no user items, even if sections exist.
    EXPECT_EQ(items(list), c.items);
    // A chosen number that names no item falls back to 0, as 7 does in a list of two. In
    // "AmountBeyondTheSections" 3 is kept, because the empty item at that index counts as an item.
    EXPECT_EQ(list.selected(), c.selected);
    // Whatever was made of the damaged bytes must survive a save and a load unchanged.
    EXPECT_EQ(parseConnectionList(serializeConnectionList(list)), list);
}

// Any line ending is accepted, as are spaces around names and values and either letter case. Of
// repeated sections or keys the first one counts. "2x" is refused as a whole and not read as 2. A
// key before the first section is ignored, while a header without its closing bracket still opens
// its section, which is why the amount there is 2. The noise case passes its length of 8 because
// it holds zero bytes, and a plain string literal would end at the first.
INSTANTIATE_TEST_SUITE_P(
    SettingsFile, DamagedFileTest,
    testing::Values(
        DamagedFile{"NoBomAndLineFeeds",
                    "[Parameters]\nChosen number of connection=1\nAmount of connections=2\n\n"
                    "[1]\nName of connection=Kitchen\nDevice ID=0123456789ABCDEF\n",
                    {Kitchen},
                    1},
        DamagedFile{"CarriageReturnsOnly",
                    "[Parameters]\rAmount of connections=2\r[1]\rName of connection=Kitchen\r"
                    "Device ID=0123456789ABCDEF\r",
                    {Kitchen},
                    0},
        DamagedFile{"SpacesAndOtherLetterCase",
                    "  [ parameters ]  \r\n chosen NUMBER of connection = 1 \r\n"
                    "AMOUNT OF CONNECTIONS\t=\t2\r\n[1]\r\nname of connection = Kitchen \r\n"
                    "device id= 0123456789ABCDEF\r\n",
                    {Kitchen},
                    1},
        DamagedFile{"DuplicateSectionsAndKeysKeepTheFirst",
                    "[Parameters]\nAmount of connections=2\nAmount of connections=5\n"
                    "[1]\nName of connection=Kitchen\nName of connection=Other\n"
                    "Device ID=0123456789ABCDEF\n[Parameters]\nAmount of connections=9\n"
                    "[1]\nName of connection=Ignored\n",
                    {Kitchen},
                    0},
        DamagedFile{"AmountBeyondTheSections",
                    "[Parameters]\nChosen number of connection=3\nAmount of connections=4\n"
                    "[2]\nName of connection=Kitchen\nDevice ID=0123456789ABCDEF\n",
                    {Nameless, Kitchen, Nameless},
                    3},
        DamagedFile{"NegativeAmount",
                    "[Parameters]\nAmount of connections=-5\n[1]\nName of connection=Kitchen\n",
                    {},
                    0},
        DamagedFile{"NonNumericValues",
                    "[Parameters]\nChosen number of connection=one\nAmount of connections=2x\n"
                    "[1]\nName of connection=Kitchen\n",
                    {},
                    0},
        DamagedFile{"AmountTooLargeForAnInteger",
                    "[Parameters]\nAmount of connections=99999999999999999999\n[1]\n"
                    "Name of connection=Kitchen\n",
                    {},
                    0},
        DamagedFile{"ChosenNumberNamesNoItem",
                    "[Parameters]\nChosen number of connection=7\nAmount of connections=2\n"
                    "[1]\nName of connection=Kitchen\nDevice ID=0123456789ABCDEF\n",
                    {Kitchen},
                    0},
        DamagedFile{"NegativeChosenNumber",
                    "[Parameters]\nChosen number of connection=-1\nAmount of connections=2\n"
                    "[1]\nName of connection=Kitchen\nDevice ID=0123456789ABCDEF\n",
                    {Kitchen},
                    0},
        DamagedFile{"KeysOutsideSectionsAndLinesWithoutEquals",
                    "Amount of connections=3\ngarbage\n[Parameters\nAmount of connections=2\n"
                    "; Amount of connections=9\n[1]\nName of connection=Kitchen\n"
                    "Device ID=0123456789ABCDEF\n",
                    {Kitchen},
                    0},
        DamagedFile{"Empty", "", {}, 0}, DamagedFile{"OnlyTheBom", "\xEF\xBB\xBF", {}, 0},
        DamagedFile{"BinaryNoise", QByteArray("\x00\xFF[\x01=\x80\x00\xC3", 8), {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The amount is the largest 32-bit signed integer, and creating that many items would use up the
// memory. Items up to the highest section must load, here 3, with some empty ones after it, but no
// more than 1000 in all.
TEST(DamagedFile, HugeAmountMakesOnlyABoundedNumberOfEmptyItems) {
    const ConnectionList list = parseConnectionList(
        "[Parameters]\nAmount of connections=2147483647\n[3]\nName of connection=Kitchen\n");
    EXPECT_EQ(list.name(3), QStringLiteral("Kitchen"));
    EXPECT_GT(list.count(), 4);
    EXPECT_LE(list.count(), 1000);
}

// The limit must not grow with the highest section number. The section far out is left behind,
// while [1] still loads.
TEST(DamagedFile, HugeSectionNumberDoesNotRaiseTheBoundOfEmptyItems) {
    const ConnectionList list =
        parseConnectionList("[Parameters]\nAmount of connections=2147483647\n[1]\n"
                            "Name of connection=Kitchen\n[37483647]\nName of connection=Far\n");
    EXPECT_EQ(list.name(1), QStringLiteral("Kitchen"));
    EXPECT_LE(list.count(), 1000);
}

// The limit of the tests above is for empty items only: 200 000 items that have sections all load.
// The count is one higher because of the default item.
TEST(DamagedFile, TenMegabyteFileOfSectionsLoadsEveryItem) {
    constexpr int fans = 200000;
    QByteArray bytes =
        "[Parameters]\r\nAmount of connections=" + QByteArray::number(fans + 1) + "\r\n\r\n";
    for (int i = 1; i <= fans; ++i)
        bytes += "[" + QByteArray::number(i) + "]\r\nName of connection=Fan " +
                 QByteArray::number(i) + "\r\nDevice ID=0123456789ABCDEF\r\n\r\n";
    // Makes sure the generated file really has the size the test is named for.
    ASSERT_GT(bytes.size(), 10 * 1000 * 1000);
    const ConnectionList list = parseConnectionList(bytes);
    ASSERT_EQ(list.count(), fans + 1);
    EXPECT_EQ(list.name(fans), QStringLiteral("Fan %1").arg(fans));
}

TEST(DamagedFile, TenMegabyteLineLoadsAsOneName) {
    const QByteArray name(10 * 1024 * 1024, 'n');
    const ConnectionList list = parseConnectionList(
        "[Parameters]\nAmount of connections=2\n[1]\nName of connection=" + name + "\n");
    ASSERT_EQ(list.count(), 2);
    // The parser takes a name at its full length. The limit of thirty characters belongs to the
    // input field.
    EXPECT_EQ(list.name(1).size(), name.size());
}

class SettingsFileOnDisk : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(documents_.isValid());
        // The folder is looked up on each call, so a test may change the variable again half way
        // and the next path follows it.
        qputenv("TALSO_FAN_DOCUMENTS_DIR", documents_.path().toUtf8());
    }
    // The temporary directory goes away with the fixture, so the variable must not outlive it and
    // lead later tests there.
    void TearDown() override { qunsetenv("TALSO_FAN_DOCUMENTS_DIR"); }

    // Gives no bytes when the file cannot be opened, which never equals an expected file, as those
    // start with the byte order mark.
    QByteArray fileBytes() const {
        QFile file(settingsFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir documents_;
};

TEST_F(SettingsFileOnDisk, LivesInTheDocumentsFolderUnderItsFixedName) {
    EXPECT_EQ(documentsDirectory(), documents_.path());
    EXPECT_EQ(settingsFilePath(), documents_.filePath(QStringLiteral("Welo config.ini")));
}

TEST_F(SettingsFileOnDisk, FirstStartFindsNoFileAndWritesTheDefaultOne) {
    const LoadResult loaded = loadConnectionList();
    // An absent file is a status of its own and comes with the default list, ready to be saved.
    EXPECT_EQ(loaded.status, LoadStatus::Missing);
    EXPECT_EQ(loaded.list, ConnectionList());
    ASSERT_TRUE(saveConnectionList(loaded.list));
    EXPECT_EQ(fileBytes(), FirstStartFile);
}

TEST_F(SettingsFileOnDisk, SavedListLoadsBackAfterARestart) {
    ConnectionList list;
    list.append(Kitchen);
    list.select(list.append(Bath));
    ASSERT_TRUE(saveConnectionList(list));
    const LoadResult loaded = loadConnectionList();
    EXPECT_EQ(loaded.status, LoadStatus::Loaded);
    EXPECT_EQ(loaded.list, list);
    EXPECT_EQ(fileBytes(), serializeConnectionList(list));
}

TEST_F(SettingsFileOnDisk, SavingReplacesTheWholeOldFile) {
    ConnectionList list;
    list.append(Kitchen);
    list.append(Bath);
    ASSERT_TRUE(saveConnectionList(list));
    // The second file is shorter than the first, so any bytes left over from the old one would
    // show in the comparison.
    list.remove(2);
    ASSERT_TRUE(saveConnectionList(list));
    EXPECT_EQ(fileBytes(), serializeConnectionList(list));
    // Hidden files are listed too, so a temporary file left behind by the save would be found.
    EXPECT_EQ(QDir(documents_.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Welo config.ini")});
}

TEST_F(SettingsFileOnDisk, MissingDocumentsFolderIsCreated) {
    // Neither of the two folder levels exists yet, so saving has to create both.
    const QString nested = documents_.filePath(QStringLiteral("Documents/sub"));
    qputenv("TALSO_FAN_DOCUMENTS_DIR", nested.toUtf8());
    ASSERT_TRUE(saveConnectionList(ConnectionList()));
    EXPECT_EQ(fileBytes(), FirstStartFile);
}

TEST_F(SettingsFileOnDisk, FailedWriteReportsFailureAndKeepsTheOldFile) {
    ConnectionList list;
    list.append(Kitchen);
    ASSERT_TRUE(saveConnectionList(list));
    // A folder that already has the target's name cannot be opened for writing.
    const QString blocked = documents_.filePath(QStringLiteral("blocked"));
    ASSERT_TRUE(QDir().mkpath(blocked));
    EXPECT_FALSE(saveConnectionList(list, -1, blocked));
    QFile plainFile(documents_.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
    plainFile.close();
    // Here the parent of the target is a plain file, so the folder for it cannot be created
    // either.
    EXPECT_FALSE(saveConnectionList(list, -1, plainFile.fileName() + QStringLiteral("/x.ini")));
    // Both failed saves were given other paths, and the file at the usual place still holds what
    // the first save wrote.
    EXPECT_EQ(fileBytes(), serializeConnectionList(list));
}

TEST_F(SettingsFileOnDisk, UnreadableFileLoadsTheDefaultList) {
    // A folder in the file's place exists but cannot be read as a file, which sets Unreadable
    // apart from Missing. The caller still gets the default list.
    ASSERT_TRUE(QDir().mkpath(settingsFilePath()));
    const LoadResult loaded = loadConnectionList();
    EXPECT_EQ(loaded.status, LoadStatus::Unreadable);
    EXPECT_EQ(loaded.list, ConnectionList());
}

// An empty path given by the caller is not replaced by the usual one, so this test needs no
// temporary documents folder.
TEST(SettingsFilePath, EmptyPathNeitherLoadsNorSaves) {
    EXPECT_EQ(loadConnectionList(QString()).status, LoadStatus::Missing);
    EXPECT_FALSE(saveConnectionList(ConnectionList(), -1, QString()));
}

} // namespace
} // namespace talso::settings
