// Files kept beside the data file and committed with it: what a load finds
// after a save, after another program changed the data file, and after a
// save cut off between the companion and the data file.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>

#include "data/TextFile.h"
#include "data_fake_sink.h"

using namespace Qt::StringLiterals;

namespace {

class CompanionTest : public DataFileTest {
protected:
    QString DataPath() const { return Path(u"KV_DATA.TXT"_s); }
    ScheduleData Loaded()
    {
        ScheduleData loaded;
        EXPECT_TRUE(LoadDataFile(loaded, DataPath(), sink));
        return loaded;
    }
    void Save(const QStringList &lines, const CompanionMap &companions)
    {
        data.DataList = lines;
        data.Companions = companions;
        data.DataModified = true;
        ASSERT_TRUE(SaveDataAtShutdown(data, DataPath(), {}, sink));
    }
};

TEST_F(CompanionTest, ASaveTakesItsCompanionsAlongAndALoadFindsThem)
{
    Save({u"0020240101=a"_s}, {{u"imports"_s, "record 1\n"}, {u"sync"_s, QByteArray("\0\1\2", 3)}});
    EXPECT_TRUE(QFile::exists(CompanionPath(DataPath(), u"imports"_s)));
    ScheduleData loaded = Loaded();
    EXPECT_EQ(loaded.Companions, (CompanionMap{{u"imports"_s, "record 1\n"}, {u"sync"_s, QByteArray("\0\1\2", 3)}}));
    EXPECT_TRUE(loaded.StaleCompanions.empty());

    // The autosave on its own thread takes them along as well.
    loaded.DataList.append(u"0020240102=b"_s);
    loaded.Companions[u"imports"_s] = "record 2\n";
    loaded.DataModified = true;
    ASSERT_TRUE(AutoSaveData(loaded, DataPath(), {}, sink));
    EXPECT_EQ(Loaded().Companions.at(u"imports"_s), QByteArray("record 2\n"));
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(CompanionTest, ADataFileChangedByAnotherProgramLeavesItsCompanionsStale)
{
    Save({u"0020240101=a"_s}, {{u"imports"_s, "record\n"}});
    ASSERT_TRUE(WriteBytes(DataPath(), "0020240101=edited elsewhere\r\n"));
    ScheduleData loaded = Loaded();
    EXPECT_TRUE(loaded.Companions.empty());
    EXPECT_EQ(loaded.StaleCompanions, (CompanionMap{{u"imports"_s, "record\n"}}));
    // Nor does a data file that is gone keep them.
    ASSERT_TRUE(QFile::remove(DataPath()));
    loaded = Loaded();
    EXPECT_TRUE(loaded.Companions.empty());
    EXPECT_EQ(loaded.StaleCompanions.size(), 1u);
}

TEST_F(CompanionTest, ASaveCutOffBeforeTheDataFileLeavesTheFormerPair)
{
    Save({u"0020240101=a"_s}, {{u"imports"_s, "record 1\n"}});
    const QByteArray firstData = ReadBytes(DataPath());
    Save({u"0020240101=a"_s, u"0020240102=b"_s}, {{u"imports"_s, "record 2\n"}});
    // As if the save had stopped after the companion: the data file is the
    // former one, the companion already the new.
    ASSERT_TRUE(WriteBytes(DataPath(), firstData));
    ScheduleData loaded = Loaded();
    EXPECT_EQ(loaded.DataList, QStringList{u"0020240101=a"_s});
    EXPECT_EQ(loaded.Companions, (CompanionMap{{u"imports"_s, "record 1\n"}}));
    // Stopped even before the new companion took its place.
    ASSERT_TRUE(QFile::remove(CompanionPath(DataPath(), u"imports"_s)));
    EXPECT_EQ(Loaded().Companions, (CompanionMap{{u"imports"_s, "record 1\n"}}));
}

TEST_F(CompanionTest, NamesAreCheckedAndOnlyCompanionsAreTaken)
{
    struct Row {
        QString name;
        bool valid;
    };
    const Row rows[] = {{u"imports"_s, true}, {u"sync-state2"_s, true}, {u"a"_s, true},
                        {u""_s, false},       {u"Imports"_s, false},    {u"2sync"_s, false},
                        {u"a.b"_s, false},    {u"../x"_s, false},       {QString(33, u'a'), false}};
    for (const Row &r : rows)
        EXPECT_EQ(IsCompanionName(r.name), r.valid) << r.name.toStdString();
    // Files beside the data file that were not written as companions
    // (its lock, an original kept before a save) are no companions.
    Save({u"0020240101=a"_s}, {});
    ASSERT_TRUE(WriteBytes(DataPath() + u".lock"_s, "12345\n"));
    ASSERT_TRUE(WriteBytes(DataPath() + u".orig"_s, "0020240101=a\r\n"));
    ScheduleData loaded = Loaded();
    EXPECT_TRUE(loaded.Companions.empty());
    EXPECT_TRUE(loaded.StaleCompanions.empty());
}

TEST_F(CompanionTest, StrayTemporaryFilesOfCompanionsAreRemoved)
{
    const QString stray = CompanionPath(DataPath(), u"imports"_s) + u".kvtmp-Ab3dE9"_s;
    const QString other = Path(u"KV_DATA.TXT.notes.txt.kvtmp-Ab3dE9"_s);
    ASSERT_TRUE(WriteBytes(stray, "x"));
    ASSERT_TRUE(WriteBytes(other, "x"));
    EXPECT_EQ(RemoveStrayTempFiles(DataPath(), QDateTime::currentDateTime().addSecs(5)), 1);
    EXPECT_FALSE(QFile::exists(stray));
    EXPECT_TRUE(QFile::exists(other));
}

} // namespace
