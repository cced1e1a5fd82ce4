/*
 * A widget that shows one picture, held as a protected child and replaced by each loadTexture.
 * Loading gives the widget the picture's size; a later resize recentres the picture without
 * scaling it.
 */
#include "stage/ui/ImageView.h"

#include "WidgetPictures.h"

namespace stage {

ImageView* ImageView::create() {
    return createRef<ImageView>();
}

ImageView* ImageView::create(const std::string& file) {
    return createRef<ImageView>(file);
}

bool ImageView::init() {
    if (!Widget::init()) return false;
    showsOwnPictures();
    return true;
}

bool ImageView::init(const std::string& file) {
    if (!init()) return false;
    loadTexture(file);
    return true;
}

void ImageView::initRenderer() {}

void ImageView::loadTexture(const std::string& file) {
    _file = file;
    if (_picture) removeProtectedChild(_picture);
    Size size;
    _picture = file.empty() ? nullptr : widgetpictures::makePicture(file, &size);
    if (_picture) {
        _picture->setAnchorPoint(Vec2(0.5f, 0.5f));
        addProtectedChild(_picture, -1);
    }
    // Comes after the child is added, so that onSizeChanged finds the new picture to centre.
    setContentSize(size);
}

void ImageView::onSizeChanged() {
    // The picture stays centred in the widget's rectangle, whatever size the widget is given.
    if (_picture) _picture->setPosition(Vec2(_contentSize.width / 2, _contentSize.height / 2));
}

Widget* ImageView::createCloneInstance() {
    return ImageView::create();
}

void ImageView::copySpecialProperties(Widget* model) {
    // Loads from the file name, so the clone gets its own node and the model keeps its child.
    if (auto* image = dynamic_cast<ImageView*>(model)) loadTexture(image->_file);
}

} // namespace stage
