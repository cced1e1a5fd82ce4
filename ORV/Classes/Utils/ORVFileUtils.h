#pragma once
// Writes files off the main thread (one worker per write) and reports each outcome on the main thread.

#include <functional>
#include <string>

class ORVFileUtils {
public:
    // Called once, on the main thread, with the write's key and whether the whole file was written;
    // deleted by the write after it ran.
    class WriteToFileListener {
    public:
        explicit WriteToFileListener(std::function<void(const std::string& key, bool ok)> callback)
            : callback(std::move(callback)) {}
        void onWriteFinished(const std::string& key, bool ok) {
            if (callback) callback(key, ok);
        }

    private:
        std::function<void(const std::string& key, bool ok)> callback;
    };

    // Takes ownership of all four (listener may be null). 0 when the worker started; otherwise the
    // thread library's error number, the objects are freed, nothing is written and nobody is called.
    // The target is replaced atomically: it holds its old contents until the new ones are complete.
    // Call on the main thread.
    static int writeToFileAsync(std::string* data, std::string* path, std::string* key,
                                WriteToFileListener* listener);
    // The worker's body; `job` is the write's internal job.
    static void writeToFileThread(void* job);
    // The same write done at once; true only when the whole file was written and closed.
    static bool writeToFile(std::string* data, const std::string& path);

    // Removes what writes of a killed run left in the writable folder (their temporary files), for
    // the start of a run, before anything writes; returns how many. Every writer of the book
    // names its temporary files as this knows them.
    static int removeUnfinishedWrites();

    // The text after the last "." of the path, "" when there is none.
    static std::string getFileExt(const std::string& path);
    // The text after the last "/", or the whole path when there is none.
    static std::string getFileNameFromPath(const std::string& path);
};
