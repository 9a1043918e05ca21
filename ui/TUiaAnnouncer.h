#pragma once

#include <QString>
#include <QWidget>

// Tells Windows screen readers (NVDA, Narrator) what a click has done, as a UI
// Automation notification raised on the window. Qt before 6.8 has no such
// event of its own, and its UI Automation bridge raises nothing those readers
// speak for a notification widget's words.
class TUiaAnnouncer {
public:
    TUiaAnnouncer();

    // Nothing is raised while no UI Automation client listens, or on a
    // Windows without notifications (before 10 version 1709).
    void Announce(QWidget* window, const QString& message) const;

private:
    using TClientsAreListening = int(__stdcall*)();
    using THostProviderFromHwnd = long(__stdcall*)(void* window, void** provider);
    using TRaiseNotificationEvent = long(__stdcall*)(void* provider, int kind, int processing, wchar_t* words,
                                                     wchar_t* activity);
    TClientsAreListening FClientsAreListening = nullptr;
    THostProviderFromHwnd FHostProviderFromHwnd = nullptr;
    TRaiseNotificationEvent FRaiseNotificationEvent = nullptr;
};
