// Answers of a CalDAV server are outside input: any bytes are read as a
// multistatus, an error body or a calendar object, or refused, without a
// crash, a hang or a read beyond the input. What the readers accept keeps
// their promises: a multistatus taken has an href in every response, and
// an own note's text never holds a raw line break.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include "sync/DavXml.h"
#include "sync/NoteEvent.h"
#include "sync/SyncState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const MultiStatus status = ParseMultiStatus(bytes);
    if (status.ok) {
        for (const DavResponse &response : status.responses)
            if (response.href.isEmpty())
                std::abort();
    } else if (!status.responses.empty() || status.error.isEmpty()) {
        std::abort();
    }
    ParseDavErrorConditions(bytes);

    const CalendarObject object = ReadCalendarObject(bytes);
    if (!object.ok && !object.key.isEmpty())
        std::abort();
    if (object.text.contains(QLatin1Char('\n')) || object.text.contains(QLatin1Char('\r')))
        std::abort();
    if (!object.key.isEmpty() && !IsOwnNoteKey(object.key))
        std::abort();

    // A state file of any bytes is read or refused; one read writes back
    // to the same state.
    if (const std::optional<SyncState> state = ParseSyncState(bytes)) {
        if (ParseSyncState(SerializeSyncState(*state)) != state)
            std::abort();
    }
    return 0;
}
