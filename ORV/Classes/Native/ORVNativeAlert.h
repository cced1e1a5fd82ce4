#pragma once
// Native alerts on the Java side, with a callback per alert run when the alert is dismissed.

#include <functional>
#include <string>

class ORVNativeAlert {
public:
    // The button that closed an alert.
    enum class ButtonType : int { Positive = 1, Negative = -1, Neutral = 0 };
    using Callback = std::function<void(int tag, ButtonType button)>;

    // Shows the alert; "" for a button that is not wanted. The callback (if any) runs once, on the
    // main thread, when the alert is dismissed.
    static void showWithCallback(std::string title, std::string message, std::string button1,
                                 std::string button2, std::string button3, int tag, const Callback& callback);
    static void show(std::string title, std::string message, std::string button1);
    // Runs and forgets the callback kept under `id`; `button` is the Java side's button code
    // (-1 positive, -2 negative, anything else neutral). Main thread.
    static void alertDidDismiss(std::string id, int button);
    static ButtonType buttonTypeFor(int javaButton);
    // Alerts whose callback is still kept.
    static std::size_t openAlertCount();
};
