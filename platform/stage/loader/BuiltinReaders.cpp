/*
 * Makes engine nodes from scene file entries: one reader per node class, each turning a
 * NodeOptions into a finished node. A reader's createNode makes the node, applies the fields that
 * only its class has, then hands over to setPropertiesFromOptions for the shared ones. Widget
 * classes send that last step to WidgetReader, which adds its fields to NodeReader's; sprites,
 * particle systems and nested scene files use NodeReader's version directly. The readers keep no
 * state of their own, so one shared instance of each serves all entries. forEachBuiltinReader
 * passes their names and factories to the loader.
 */
#include "BuiltinReaders.h"

#include "stage/base/Log.h"
#include "stage/loader/ClassReader.h"
#include "stage/loader/NodeOptions.h"
#include "stage/nodes/Node.h"
#include "stage/nodes/ParticleSystem.h"
#include "stage/nodes/Sprite.h"
#include "stage/ui/Button.h"
#include "stage/ui/ImageView.h"
#include "stage/ui/Layout.h"
#include "stage/ui/Text.h"

namespace stage::scenefile {

namespace {

// A reader whose node the subclass makes; `T` is the concrete reader.
template <class T> class Singleton : public NodeReader {
public:
    // T is the deriving class itself, so each reader gets its own static. It is constructed on the
    // first call and lives until the program ends; callers must not delete the pointer.
    static NodeReader* getInstance() {
        static T instance;
        return &instance;
    }
};

// Holds the widget step that the other widget readers share. They derive from Singleton and not
// from this class, so they reach it through getInstance().
class WidgetReader : public Singleton<WidgetReader> {
public:
    Node* createNode(const NodeOptions& options) override {
        Widget* widget = Widget::create();
        if (widget) setPropertiesFromOptions(widget, options);
        return widget;
    }
    // The widget fields on top of the node's; also used for object-factory widgets.
    void setPropertiesFromOptions(Node* node, const NodeOptions& options) override {
        // NodeReader's fields go first. A node that turns out not to be a Widget still gets them
        // and only misses the two widget fields below.
        NodeReader::setPropertiesFromOptions(node, options);
        auto* widget = dynamic_cast<Widget*>(node);
        if (!widget) return;
        if (options.has("enabled")) widget->setEnabled(options.getBool("enabled", true));
        if (options.has("touchEnabled")) widget->setTouchEnabled(options.getBool("touchEnabled"));
    }
};

class ImageViewReader : public Singleton<ImageViewReader> {
public:
    Node* createNode(const NodeOptions& options) override {
        ImageView* image = ImageView::create(options.getString("file"));
        // The call goes to WidgetReader by name because the version inherited here is
        // NodeReader's, which would leave out "enabled" and "touchEnabled".
        if (image) WidgetReader::getInstance()->setPropertiesFromOptions(image, options);
        return image;
    }
};

class ButtonReader : public Singleton<ButtonReader> {
public:
    Node* createNode(const NodeOptions& options) override {
        // The three pictures are needed at creation, so they are read without a has() test; a
        // missing one is passed as getString's default.
        Button* button = Button::create(options.getString("normal"), options.getString("pressed"),
                                        options.getString("disabled"));
        if (!button) return nullptr;
        if (options.has("fontSize")) button->setTitleFontSize(options.getFloat("fontSize"));
        if (options.has("titleColor")) button->setTitleColor(options.getColor("titleColor"));
        if (options.has("title")) button->setTitleText(options.getString("title"));
        if (options.has("zoomScale")) button->setZoomScale(options.getFloat("zoomScale"));
        // Runs after the button's own fields, so a "size" in the entry is set last, after whatever
        // the title and font setters did.
        WidgetReader::getInstance()->setPropertiesFromOptions(button, options);
        return button;
    }
};

class TextReader : public Singleton<TextReader> {
public:
    Node* createNode(const NodeOptions& options) override {
        // A "fontSize" that is absent or not a number gives 20.
        Text* text = Text::create(options.getString("text"), options.getFloat("fontSize", 20.0f));
        if (!text) return nullptr;
        if (options.has("textColor")) text->setTextColor(Color4B(options.getColor("textColor")));
        WidgetReader::getInstance()->setPropertiesFromOptions(text, options);
        return text;
    }
};

class LayoutReader : public Singleton<LayoutReader> {
public:
    Node* createNode(const NodeOptions& options) override {
        Layout* layout = Layout::create();
        if (!layout) return nullptr;
        const std::string type = options.getString("layoutType", "absolute");
        // Any value other than "vertical" or "horizontal", a misspelt one included, gives an
        // absolute layout.
        layout->setLayoutType(type == "vertical"     ? Layout::Type::VERTICAL
                              : type == "horizontal" ? Layout::Type::HORIZONTAL
                                                     : Layout::Type::ABSOLUTE);
        // The field may be a string or a boolean. "scissor" turns clipping on with the scissor
        // type, and any other non-empty string turns it on with the stencil type. A boolean is no
        // string, so it falls to the else branch, which switches clipping on or off and leaves the
        // type as it was.
        const std::string clipping = options.getString("clipping");
        if (!clipping.empty()) {
            layout->setClippingEnabled(true);
            layout->setClippingType(clipping == "scissor" ? Layout::ClippingType::SCISSOR
                                                          : Layout::ClippingType::STENCIL);
        } else if (options.has("clipping")) {
            layout->setClippingEnabled(options.getBool("clipping"));
        }
        if (options.has("backgroundColor")) layout->setBackGroundColor(options.getColor("backgroundColor"));
        // A "backgroundOpacity" that is present but not an integer counts as 255, fully opaque.
        if (options.has("backgroundOpacity"))
            layout->setBackGroundColorOpacity(static_cast<uint8_t>(options.getInt("backgroundOpacity", 255)));
        if (options.has("backgroundImage")) layout->setBackGroundImage(options.getString("backgroundImage"));
        WidgetReader::getInstance()->setPropertiesFromOptions(layout, options);
        return layout;
    }
};

class SpriteReader : public Singleton<SpriteReader> {
public:
    Node* createNode(const NodeOptions& options) override {
        const std::string file = options.getString("file");
        // An entry without a file is a valid blank sprite and logs nothing; only a named picture
        // that fails to load reaches the message below.
        Sprite* sprite = file.empty() ? Sprite::create() : Sprite::create(file);
        if (!sprite) {
            // Pages look their nodes up by name: keep the node, without its picture.
            log("SceneLoader: \"%s\": %s: picture \"%s\" cannot be shown", options.getFile().c_str(),
                options.getNodePath().c_str(), file.c_str());
            sprite = Sprite::create();
            if (!sprite) return nullptr;
        }
        // Without a "blend" field the sprite keeps the blend function it was created with, so
        // blendOf's own default applies only to fields that are present but not recognised.
        if (options.has("blend")) sprite->setBlendFunc(blendOf(options));
        if (options.has("flipX")) sprite->setFlippedX(options.getBool("flipX"));
        if (options.has("flipY")) sprite->setFlippedY(options.getBool("flipY"));
        setPropertiesFromOptions(sprite, options);
        return sprite;
    }

    // Accepts a mode name or a pair of raw factors. The named modes compute source * first +
    // destination * second: with an opaque source of 0.5 over 0.5, "multiply" gives 0.5 * 0.5 +
    // 0.5 * 0 = 0.25, and "screen" gives 0.5 * 1 + 0.5 * (1 - 0.5) = 0.75.
    static BlendFunc blendOf(const NodeOptions& options) {
        const std::string name = options.getString("blend");
        if (name == "additive") return BlendFunc::ADDITIVE;
        if (name == "multiply") return BlendFunc{blend::DST_COLOR, blend::ONE_MINUS_SRC_ALPHA};
        if (name == "screen") return BlendFunc{blend::ONE, blend::ONE_MINUS_SRC_COLOR};
        if (name == "opaque") return BlendFunc::DISABLE;
        if (name == "normal" || name.empty()) {
            // An array is not a string, so its name comes back empty and it is read here: [1, 0]
            // becomes source factor 1 and destination factor 0. For the string "normal" getVec2
            // finds no numbers and returns (-1, -1), which fails the test and leads to
            // premultiplied alpha.
            const Vec2 pair = options.getVec2("blend", Vec2(-1, -1));
            if (pair.x >= 0 && pair.y >= 0)
                return BlendFunc{static_cast<uint32_t>(pair.x), static_cast<uint32_t>(pair.y)};
        }
        return BlendFunc::ALPHA_PREMULTIPLIED;
    }
};

class ParticleSystemReader : public Singleton<ParticleSystemReader> {
public:
    Node* createNode(const NodeOptions& options) override {
        const std::string file = options.getString("file");
        ParticleSystem* system = ParticleSystem::create(file);
        if (!system) {
            // Pages tune their particle systems by name: keep an empty one.
            log("SceneLoader: \"%s\": %s: particle file \"%s\" cannot be read", options.getFile().c_str(),
                options.getNodePath().c_str(), file.c_str());
            system = ParticleSystem::createWithTotalParticles(1);
            if (!system) return nullptr;
            system->stopSystem();
        }
        setPropertiesFromOptions(system, options);
        return system;
    }
};

// A nested scene file: its root takes this entry's properties and children.
class ProjectNodeReader : public Singleton<ProjectNodeReader> {
public:
    Node* createNode(const NodeOptions& options) override {
        Node* node = SceneLoader::createNode(options.getString("file"));
        // The nested root already carries the properties from its own file, so fields in this
        // entry override them and absent ones leave them alone. A root at (0, 0) named "panel",
        // placed by an entry with only "position": [10, 20], ends at (10, 20) and is still
        // "panel".
        if (node) setPropertiesFromOptions(node, options);
        return node;
    }
};

} // namespace

// Each name is the node class's name followed by "Reader". The factories are passed as function
// pointers, so listing a reader here does not construct it; that happens when its factory is first
// called.
void forEachBuiltinReader(const std::function<void(const char*, ReaderFactory)>& add) {
    add("NodeReader", &ClassReader<Node>::getInstance);
    add("SpriteReader", &SpriteReader::getInstance);
    add("ParticleSystemReader", &ParticleSystemReader::getInstance);
    add("WidgetReader", &WidgetReader::getInstance);
    add("ImageViewReader", &ImageViewReader::getInstance);
    add("ButtonReader", &ButtonReader::getInstance);
    add("TextReader", &TextReader::getInstance);
    add("LayoutReader", &LayoutReader::getInstance);
    add("ProjectNodeReader", &ProjectNodeReader::getInstance);
}

} // namespace stage::scenefile
