#pragma once
// Builds node trees and timelines from scene files, finding each class's reader by name in a
// process-wide registry.

#include <string>
#include <vector>

namespace stage {

class Node;
class NodeReader;
class Timeline;

// Returns the reader; called each time the reader is needed.
using ReaderFactory = NodeReader* (*)();

class SceneLoader {
public:
    // Registers the factory under a reader name (class name + "Reader"). Registering a name again
    // with the same factory changes nothing; another factory replaces the first (logged).
    // Registrations last for the process. The engine's own classes are registered from the start.
    static void registerReader(const std::string& readerName, ReaderFactory factory);
    static bool isReaderRegistered(const std::string& readerName);
    // The reader registered under the name, or null.
    static NodeReader* getReader(const std::string& readerName);
    // Whether a node of this class can be built (a registered reader or an object-factory widget).
    static bool canBuildClass(const std::string& className);

    // Builds the tree of a scene file and returns its root (autoreleased). Each node is made, set
    // up and given its properties before its children, which are added in file order; a node
    // whose class has no reader is left out with everything below it. Null, with a log line, when
    // the file cannot be read or parsed, holds a wrongly typed field, or its root cannot be built.
    static Node* createNode(const std::string& path);

    // The timeline of a scene file (autoreleased): empty when the file has none, null with a log
    // line when the file cannot be read or is malformed.
    static Timeline* createTimeline(const std::string& path);

    // The picture files a build of the scene file would load (also those of the scene files it
    // nests), in file order, each once; particle files are not pictures. Empty, without a log
    // line, for a file that cannot be read.
    static std::vector<std::string> picturesOf(const std::string& path);
};

} // namespace stage
