#include "TUiaAnnouncer.h"

#include <QLibrary>

#include <windows.h>
#include <oleauto.h>
#include <unknwn.h>

namespace {

// uiautomationcore.h of MinGW lacks the notification event (Windows 10 1709):
// its values as Windows defines them.
constexpr int NotificationKindActionCompleted = 2;
// Queued after whatever the screen reader is saying, each one said: a result
// comes while the card's own name is still being read, and the important
// kinds (as Qt's own string-value event uses) cut that off, or drop all but
// the latest words of a quick series of clicks.
constexpr int NotificationProcessingAll = 2;
// Names the source of the words to a screen reader, not read out.
const QString ActivityId = QStringLiteral("tarvik.result");

// A string UI Automation takes over a call, freed after it.
class TBstr {
public:
    explicit TBstr(const QString& text)
        : FText(SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.utf16()), static_cast<UINT>(text.size())))
    {
    }
    ~TBstr() { SysFreeString(FText); }
    TBstr(const TBstr&) = delete;
    TBstr& operator=(const TBstr&) = delete;
    wchar_t* Get() const { return FText; }

private:
    BSTR FText;
};

} // namespace

// Looked up at run time, as Qt does: the program starts on any Windows 10,
// and says nothing this way where the system has no notifications.
TUiaAnnouncer::TUiaAnnouncer()
{
    QLibrary core(QStringLiteral("uiautomationcore"));
    FClientsAreListening = reinterpret_cast<TClientsAreListening>(core.resolve("UiaClientsAreListening"));
    FHostProviderFromHwnd = reinterpret_cast<THostProviderFromHwnd>(core.resolve("UiaHostProviderFromHwnd"));
    FRaiseNotificationEvent = reinterpret_cast<TRaiseNotificationEvent>(core.resolve("UiaRaiseNotificationEvent"));
}

void TUiaAnnouncer::Announce(QWidget* window, const QString& message) const
{
    if (!FClientsAreListening || !FHostProviderFromHwnd || !FRaiseNotificationEvent || !FClientsAreListening())
        return;
    // The window's own element, whose provider Qt gives UI Automation: a
    // screen reader takes the words as the foreground program's.
    void* provider = nullptr;
    if (FAILED(FHostProviderFromHwnd(reinterpret_cast<void*>(window->winId()), &provider)) || !provider)
        return;
    const TBstr words(message);
    const TBstr activity(ActivityId);
    FRaiseNotificationEvent(provider, NotificationKindActionCompleted, NotificationProcessingAll, words.Get(),
                            activity.Get());
    static_cast<IUnknown*>(provider)->Release();
}
