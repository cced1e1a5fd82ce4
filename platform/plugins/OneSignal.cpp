/*
 * Turns payload files and direct calls into notifications for a single listener.
 * deliverPayloadFile checks the JSON and passes its values to deliverNotification, which hands
 * them to the listener on a fresh thread or keeps them until setListener supplies one. The
 * listener, the settings and the kept notifications share one mutex. It is released before the
 * listener runs, so a listener may call back into this class.
 */
#include "plugins/OneSignal.h"

#include "stage/base/Log.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

namespace plugins {

namespace {

struct Notification {
    bool isActive;
    std::string message;
    std::string additionalData;
};

struct State {
    std::mutex mutex;
    OneSignalListener* listener = nullptr;
    bool inFocusDisplaying = true;
    bool registered = false;
    std::vector<Notification> kept;
};

// Created on first use and never deleted, so it stays valid for threads still running while the
// process exits.
State& state() {
    static State* s = new State();
    return *s;
}

// Payload files are small; a bigger one is not a payload.
constexpr std::size_t MAX_PAYLOAD_BYTES = 1 << 20;

// Writing a value back to text recurses; refuse nesting deeper than any payload needs.
constexpr int MAX_PAYLOAD_DEPTH = 64;

// Walks the tree with its own stack, so a deeply nested value cannot exhaust the call stack here.
// The root counts as 1 and scalars count as a level: {"a":{"b":1}} reaches 3.
bool withinDepth(const rapidjson::Value& root) {
    std::vector<std::pair<const rapidjson::Value*, int>> open{{&root, 1}};
    while (!open.empty()) {
        auto [value, depth] = open.back();
        open.pop_back();
        if (depth > MAX_PAYLOAD_DEPTH) return false;
        if (value->IsObject())
            for (auto& m : value->GetObject())
                open.push_back({&m.value, depth + 1});
        else if (value->IsArray())
            for (auto& v : value->GetArray())
                open.push_back({&v, depth + 1});
    }
    return true;
}

void deliverOnServiceThread(OneSignalListener* listener, const Notification& n) {
    // Capturing n by reference is valid only because the join below keeps the caller's
    // notification alive until the listener returns.
    std::thread delivery(
        [listener, &n] { listener->onNotification(n.isActive, n.message, n.additionalData); });
    delivery.join();
}

} // namespace

void OneSignal::init() {
    stage::log("OneSignal: init");
}

void OneSignal::setInFocusDisplaying(bool display) {
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        state().inFocusDisplaying = display;
    }
    stage::log("OneSignal: in-focus display %s", display ? "on" : "off");
}

bool OneSignal::isInFocusDisplaying() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().inFocusDisplaying;
}

void OneSignal::setListener(OneSignalListener* listener) {
    std::vector<Notification> kept;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        state().listener = listener;
        // A null listener leaves the kept notifications for the next one. Swapping under the lock
        // means two competing calls cannot both deliver the same notification.
        if (listener) kept.swap(state().kept);
    }
    for (const Notification& n : kept)
        deliverOnServiceThread(listener, n);
}

void OneSignal::registerForPushNotifications() {
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        state().registered = true;
    }
    stage::log("OneSignal: registered for push notifications");
}

bool OneSignal::isRegisteredForPushNotifications() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().registered;
}

void OneSignal::deliverNotification(bool isActive, const std::string& message,
                                    const std::string& additionalData) {
    Notification n{isActive, message, additionalData};
    OneSignalListener* listener = nullptr;
    bool display = false;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        listener = state().listener;
        // Decides only whether the display line is logged; the listener gets the notification
        // either way.
        display = state().inFocusDisplaying && isActive;
        // Done under the same lock that read the listener: a concurrent setListener is either seen
        // here or finds this notification in kept, so none is lost between them.
        if (!listener) state().kept.push_back(n);
    }
    stage::log("OneSignal: notification (%s): %s", isActive ? "active" : "in background", message.c_str());
    if (display) stage::log("OneSignal: showing the notification in front of the app");
    if (listener) deliverOnServiceThread(listener, n);
}

bool OneSignal::deliverPayloadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        stage::log("OneSignal: cannot read the payload file %s", path.c_str());
        return false;
    }
    // Read no more than one byte past the limit: the path may name a device or a huge file.
    std::string text(MAX_PAYLOAD_BYTES + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer leaves the stream in a failed state, so the byte count, not
    // the stream state, tells what was read.
    text.resize(static_cast<std::size_t>(in.gcount()));
    // Exactly 1048576 bytes still pass; the one extra byte requested reveals anything longer.
    if (text.size() > MAX_PAYLOAD_BYTES) {
        stage::log("OneSignal: the payload file %s is too large", path.c_str());
        return false;
    }
    rapidjson::Document doc;
    // Iterative parsing does not recurse per level, which matters because nesting is checked only
    // afterwards.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        stage::log("OneSignal: the payload file %s is not a JSON object", path.c_str());
        return false;
    }
    std::string message;
    std::string additionalData;
    bool isActive = false;
    auto member = doc.FindMember("message");
    if (member != doc.MemberEnd()) {
        if (!member->value.IsString()) {
            stage::log("OneSignal: \"message\" of %s is not a string", path.c_str());
            return false;
        }
        message.assign(member->value.GetString(), member->value.GetStringLength());
    }
    member = doc.FindMember("additionalData");
    if (member != doc.MemberEnd()) {
        // A string is passed on unchanged, without checking that it holds JSON.
        if (member->value.IsString()) {
            additionalData.assign(member->value.GetString(), member->value.GetStringLength());
        } else if (member->value.IsObject() && withinDepth(member->value)) {
            rapidjson::StringBuffer buffer;
            rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
            // Written back compactly, so the file's spacing is lost: { "a" : 1 } becomes {"a":1}.
            member->value.Accept(writer);
            additionalData.assign(buffer.GetString(), buffer.GetSize());
        } else {
            stage::log("OneSignal: \"additionalData\" of %s must be a string or an object at most 64 deep",
                       path.c_str());
            return false;
        }
    }
    member = doc.FindMember("isActive");
    if (member != doc.MemberEnd()) {
        if (!member->value.IsBool()) {
            stage::log("OneSignal: \"isActive\" of %s is not a bool", path.c_str());
            return false;
        }
        isActive = member->value.GetBool();
    }
    // Reached only once every member has passed its check, so a rejected file delivers nothing.
    deliverNotification(isActive, message, additionalData);
    return true;
}

// Does not stop a delivery under way: that call already copied the listener pointer, so the
// listener must outlive it.
void OneSignal::reset() {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().listener = nullptr;
    state().inFocusDisplaying = true;
    state().registered = false;
    state().kept.clear();
}

} // namespace plugins
