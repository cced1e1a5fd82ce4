#pragma once
// The reader of one node class: a process-wide instance whose build step runs T::create() and
// then the default property step. A class's reader is a one-line alias:
//
//     using valdemar_p26Reader = stage::ClassReader<valdemar_p26>;
//     SceneLoader::registerReader("valdemar_p26Reader", &valdemar_p26Reader::getInstance);

#include "stage/loader/NodeOptions.h"
#include "stage/loader/NodeReader.h"

namespace stage {

template <class T, class Base = NodeReader> class ClassReader : public Base {
public:
    // Creates the instance on the first call and returns it on every call; also the factory
    // function the registry calls.
    static NodeReader* getInstance() {
        if (!s_instance) s_instance = new ClassReader();
        return s_instance;
    }
    // Destroys the instance; a later getInstance() makes a new one.
    static void purge() {
        delete s_instance;
        s_instance = nullptr;
    }

    Node* createNode(const NodeOptions& options) override {
        T* node = T::create();
        if (!node) return nullptr;
        this->setPropertiesFromOptions(node, options);
        return node;
    }

private:
    ClassReader() = default;
    static inline ClassReader* s_instance = nullptr;
};

} // namespace stage
