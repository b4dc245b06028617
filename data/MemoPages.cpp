/*
 * Keeps the text of the memo pages in step with their files: loading, editing, switching to
 * another file and saving at shutdown. Each page carries its text, its loaded and modified flags
 * and what is known of its file on disk, and these have to change together. Loading and choosing a
 * file first check that the path does not clash with another role. A failure is reported to the
 * sink and leaves the page's text in place.
 */
#include "data/MemoPages.h"

#include <QFileInfo>

#include "data/FileGuard.h"
#include "data/TextFile.h"

// CR, LF and CR LF each end one line, and a break at the very end leaves an empty last line:
// "a\r\nb\n" gives "a", "b" and "". Joining the lines again therefore keeps the final break. Empty
// text gives no lines at all.
QStringList MemoTextLines(const QString &text)
{
    QStringList lines;
    if (text.isEmpty())
        return lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch != QLatin1Char('\r') && ch != QLatin1Char('\n'))
            continue;
        lines.append(text.sliced(start, i - start));
        if (ch == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    lines.append(text.sliced(start));
    return lines;
}

QString MemoLinesText(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}

std::optional<FileRole> MemoRoleClash(const MemoPages &memo, int page, const QString &path,
                                      bool onlyLoadedPages)
{
    std::vector<RoleFile> others = memo.OtherRoles;
    // With onlyLoadedPages, pages not yet loaded do not count, so of two clashing pages loaded in
    // turn the first gets its file and the later one is refused.
    for (int other = 0; other < kMemoPageCount; ++other)
        if (other != page && (!onlyLoadedPages || memo.Pages[other].loaded))
            others.push_back({MemoFileRole(other), memo.MemoFilePaths[other]});
    return RoleClash(path, MemoFileRole(page), others);
}

bool LoadMemoFile(MemoPages &memo, int page, MessageSink &sink)
{
    const QString &path = memo.MemoFilePaths.at(page);
    MemoPage &target = memo.Pages.at(page);
    if (const auto clash = MemoRoleClash(memo, page, path, true)) {
        sink.ErrorMessage(RoleClashText(path, *clash));
        return false;
    }
    QString text;
    bool lossy = false;
    FileFingerprint print;
    // A path that exists() denies but that is not plainly missing is still read, so that the
    // failure is reported instead of the page starting out empty. A missing file gives an empty
    // page that counts as loaded.
    if (!path.isEmpty() && (QFileInfo::exists(path) || KindOfPath(path) != PathKind::Missing)) {
        const TextReadResult read = ReadTextFile(path);
        if (!read.ok) {
            sink.ErrorMessage(QStringLiteral(" [%1] の読み込みに失敗しました").arg(path));
            return false;
        }
        text = MemoLinesText(read.lines);
        lossy = read.lossy;
        print = read.fingerprint;
    }
    NoteFileLoaded(target.disk, path, lossy, sink, print);
    target.text = std::move(text);
    target.loaded = true;
    target.modified = false;
    return true;
}

void LoadShownMemoPages(MemoPages &memo, MessageSink &sink)
{
    for (int page = 0; page < kMemoPageCount; ++page)
        if (MemoPageShown(memo, page))
            LoadMemoFile(memo, page, sink);
}

// True only when this call loaded the file. Clearing the title keeps a loaded page's text.
bool SetMemoTitle(MemoPages &memo, int page, const QString &title, MessageSink &sink)
{
    memo.MemoTitles.at(page) = title;
    if (title.isEmpty() || memo.Pages.at(page).loaded)
        return false;
    return LoadMemoFile(memo, page, sink);
}

void EditMemoText(MemoPages &memo, int page, const QString &text)
{
    MemoPage &target = memo.Pages.at(page);
    target.text = text;
    target.modified = true;
}

MemoFileChoice ChooseMemoFile(MemoPages &memo, int page, const QString &chosenPath,
                              const TextSaveOptions &options, MessageSink &sink)
{
    MemoFileChoice choice;
    MemoPage &target = memo.Pages.at(page);
    if (const auto clash = MemoRoleClash(memo, page, chosenPath, false)) {
        sink.ErrorMessage(RoleClashText(chosenPath, *clash));
        return choice;
    }
    if (target.loaded) {
        // This has to come before the page is reset, as it needs the old text, path and disk
        // state. A failed save stops the switch only when there are edits to lose.
        const bool saved = SaveTrackedFile(target.disk, MemoTextLines(target.text),
                                           memo.MemoFilePaths.at(page), options, sink);
        if (!saved && target.modified)
            return choice;
    }
    target = MemoPage();
    memo.MemoFilePaths.at(page) = chosenPath;
    choice.switched = true;
    if (QFileInfo::exists(chosenPath))
        choice.loadedExisting = LoadMemoFile(memo, page, sink);
    else {
        // A new file: created when the text is first saved.
        NoteFileLoaded(target.disk, chosenPath, false, sink);
        target.loaded = true;
    }
    return choice;
}

bool SaveMemoPagesAtShutdown(MemoPages &memo, const TextSaveOptions &options, MessageSink &sink)
{
    bool allSaved = true;
    for (int page = 0; page < kMemoPageCount; ++page) {
        MemoPage &target = memo.Pages[page];
        if (!target.modified)
            continue;
        const QString &path = memo.MemoFilePaths[page];
        // The page was edited without its file ever being read, so saving would replace contents
        // the user has not seen.
        if (!target.loaded && QFileInfo::exists(path)) {
            sink.ErrorMessage(QStringLiteral(" [%1] の保存に失敗しました").arg(path));
            allSaved = false;
            continue;
        }
        if (const auto clash = RoleClash(path, MemoFileRole(page), memo.OtherRoles)) {
            sink.ErrorMessage(RoleClashText(path, *clash));
            allSaved = false;
            continue;
        }
        if (!SaveTrackedFile(target.disk, MemoTextLines(target.text), path, options, sink)) {
            allSaved = false;
            continue;
        }
        // Cleared only after a successful save: a page that failed stays modified, and another
        // call tries it again.
        target.modified = false;
    }
    return allSaved;
}

// Adds up to eight spaces, by turns after and before the caption, while the result is no wider
// than the reference text. With spaces 1 wide and a reference of 8, a caption of width 5 gets two
// after and one before. One already as wide comes back unchanged.
QString PadCaption(const QString &caption, const TextWidthFunction &textWidth)
{
    const int width = textWidth(QStringLiteral("週間予定"));
    QString padded = caption;
    for (int i = 0; i < 8; ++i) {
        if (textWidth(padded + QLatin1Char(' ')) > width)
            break;
        if (i % 2 == 0)
            padded.append(QLatin1Char(' '));
        else
            padded.prepend(QLatin1Char(' '));
    }
    return padded;
}
