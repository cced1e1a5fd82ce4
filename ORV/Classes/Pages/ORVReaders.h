#pragma once
// Registers the readers of a list of classes with the scene loader, each as "<class>Reader" (the
// class's `using <class>Reader = stage::ClassReader<class>` alias), so a page's init can name the
// views and components of its scene in one line:
//
//     ORVReaders::add<View_alone_P4_room, View_alone_P4_bug, ORVMask>();

#include "Pages/ORVNodeLookup.h"
#include "stage/loader/ClassReader.h"
#include "stage/loader/SceneLoader.h"

class ORVReaders {
public:
    template <class... T> static void add() {
        (stage::SceneLoader::registerReader(orvClassName<T>() + "Reader",
                                            &stage::ClassReader<T>::getInstance),
         ...);
    }
};
