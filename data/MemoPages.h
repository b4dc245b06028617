#pragma once
// The three memo pages without their widgets: files, titles, loading, the
// choice of another file and the save at shutdown; the captions of the
// entry-kind tabs; and PadCaption, which widens tab captions.
#include <array>
#include <functional>
#include <optional>
#include <vector>
#include <QString>
#include <QStringList>

#include "data/EntryKey.h"
#include "data/FileGuard.h"
#include "data/FileRoles.h"
#include "data/MessageSink.h"
#include "data/ScheduleData.h"

inline constexpr int kMemoPageCount = 3;

// The editor of one page as the core sees it.
struct MemoPage {
    // The editor's text, lines separated by "\n". The window keeps it
    // current (EditMemoText) and shows it again after every load.
    QString text;
    // text stands for the page's file: the file was read, or did not exist
    // when it was looked for. A page hidden since start-up, or whose file
    // could not be read, is not loaded; its file is never written over.
    bool loaded = false;
    // Changed by the user since the page was last loaded or saved.
    bool modified = false;
    // The file as last loaded or saved (see SaveTrackedFile).
    TrackedFile disk;
};

struct MemoPages {
    std::array<QString, kMemoPageCount> MemoFilePaths;
    // An empty title hides the page.
    std::array<QString, kMemoPageCount> MemoTitles;
    std::array<QString, kEntryKindCount> KindTabTitles;
    std::array<MemoPage, kMemoPageCount> Pages;
    // The files of the other roles (data file, calendar information), set by
    // the window: a memo page never loads, saves or takes one of them, nor
    // the file of another page.
    std::vector<RoleFile> OtherRoles;
};

// The role a page's path clashes with (OtherRoles or another page's path;
// onlyLoadedPages: only pages that are loaded count), or nullopt.
std::optional<FileRole> MemoRoleClash(const MemoPages &memo, int page, const QString &path,
                                      bool onlyLoadedPages);

inline bool MemoPageShown(const MemoPages &memo, int page)
{
    return !memo.MemoTitles.at(page).isEmpty();
}

// The editor's text as file lines (CR LF, CR and LF each end a line; an
// empty text is no line), and back.
QStringList MemoTextLines(const QString &text);
QString MemoLinesText(const QStringList &lines);

// Reads the page's file into its text; a missing file gives an empty text.
// Either way the page is then loaded and not modified. A file that exists
// but cannot be read, or that serves another role (MemoRoleClash with the
// loaded pages), is reported through sink and leaves the page as it was;
// false is returned.
bool LoadMemoFile(MemoPages &memo, int page, MessageSink &sink);

// Start-up: loads every page that has a title. Hidden pages stay unloaded.
void LoadShownMemoPages(MemoPages &memo, MessageSink &sink);

// OptMemTitEditChange. A page that gets a title without having been loaded
// loads its file now, so that its text stands for the file before the user
// can type. Hiding a page neither saves nor clears it. Returns true when the
// page's text was replaced and the editor must show it again.
bool SetMemoTitle(MemoPages &memo, int page, const QString &title, MessageSink &sink);

// The user changed the editor's text.
void EditMemoText(MemoPages &memo, int page, const QString &text);

struct MemoFileChoice {
    // MemoFilePaths[page] is now the chosen path and the page's text that of
    // the chosen file (empty for a file that does not exist yet).
    bool switched = false;
    // The chosen file existed and was read: the option-change handler runs once.
    bool loadedExisting = false;
};

// RefMemo1BtnClick after the file dialog: saves the page's text to its
// current file, then clears the page and loads the chosen file. A page never
// loaded has nothing of its file to save, so its file is left alone. When
// that save fails and the text holds unsaved typing, nothing is switched, so
// the typing is not lost. A chosen file that serves another role (any other
// page's file included) is refused with a message and nothing changes.
MemoFileChoice ChooseMemoFile(MemoPages &memo, int page, const QString &chosenPath,
                              const TextSaveOptions &options, MessageSink &sink);

// The memo part of the close query: pages 0, 1, 2 in order, each written
// with SaveTrackedFile only when modified. Every page is attempted, each on
// its own; returns false when any failed (the caller then asks whether to
// quit anyway). A modified page whose existing file was never read is
// refused with the save-failure message instead of replacing that file, and
// so is a page whose file now serves another role.
bool SaveMemoPagesAtShutdown(MemoPages &memo, const TextSaveOptions &options, MessageSink &sink);

// Measures a text in pixels in the font of the tabs (BaseFont).
using TextWidthFunction = std::function<int(const QString &)>;

// Widens caption with up to 8 blanks, one at a time, alternately at its end
// and at its start (end first), as long as the caption plus one more blank is
// not wider than "週間予定".
QString PadCaption(const QString &caption, const TextWidthFunction &textWidth);
