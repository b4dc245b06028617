// One sync of a data file as the program makes it, as a process of its own
// that a test can kill at any moment:
//   sync_device DATAFILE URL USER
// The password comes from the environment (KALVORAN_TEST_PASSWORD), never
// the command line. Loads the data file and its state, syncs, applies the
// result, saves the data file and then the state beside it. Prints the
// status; exit 0 when the sync went through.
#include <cstdio>

#include <QCoreApplication>

#include "data/ScheduleData.h"
#include "sync/SyncRunner.h"

namespace {

class PrintingSink : public MessageSink {
public:
    void ErrorMessage(const QString &text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    void WarningMessage(const QString &text) override { ErrorMessage(text); }
    void InfoMessage(const QString &) override {}
    bool ConfirmMessage(const QString &) override { return false; }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 4) {
        std::fprintf(stderr, "usage: sync_device DATAFILE URL USER\n");
        return 2;
    }
    const QString dataFile = arguments.at(1);
    PrintingSink sink;
    ScheduleData data;
    if (!LoadDataFile(data, dataFile, sink))
        return 2;

    SyncJob job;
    job.account.url = QUrl(arguments.at(2));
    job.account.user = arguments.at(3);
    job.account.password = qEnvironmentVariable("KALVORAN_TEST_PASSWORD");
    job.state = LoadSyncState(dataFile);
    job.dataList = data.DataList;
    job.deletionsConfirmed = true;
    const SyncJobResult result = SyncRunner::RunJob(job);
    const SyncOutcome &outcome = *result.notes;
    if (outcome.status == SyncStatus::AskDelete || outcome.status == SyncStatus::Canceled)
        return 1;
    const AppliedChanges applied = ApplyNoteChanges(data.DataList, outcome.changes);
    data.DataModified = true;
    if (!SaveDataAtShutdown(data, dataFile, TextSaveOptions{true, {}}, sink))
        return 2;
    if (!SaveSyncState(dataFile, SerializeSyncState(outcome.state)))
        return 2;
    std::printf("status %d uploaded %d downloaded %d changed %lld: %s\n", int(outcome.status),
                outcome.uploaded, outcome.downloaded, static_cast<long long>(applied.changedKeys.size()),
                qPrintable(outcome.message));
    return outcome.status == SyncStatus::Done ? 0 : 1;
}
