/*
 * Shows one tile's saved properties as editable rows. setSelectedTile saves the tile into a Bundle
 * and makes a row for each property it offers; the rows share that Bundle, and a control writes
 * its new value there before it reports the change. The window then hands the tile, the whole
 * Bundle and the property's name to onChange, so the tile itself is altered only by whoever set
 * that callback. Rows do not follow later changes of the tile until refresh rebuilds them.
 */
#include "editor/EditorPropertiesWindow.h"

#include <algorithm>
#include <cmath>

#include "engine/DataType.h"
#include "engine/Kernel.h"
#include "world/Tile.h"

namespace tw {

EditorProperty::EditorProperty(BundlePtr bundle, PropertyDef def, ChangeCallback onChange)
    : bundle_(std::move(bundle)), def_(std::move(def)), onChange_(std::move(onChange)) {
    setSize(WIDTH, HEIGHT);
    setShadow(false);
    label_ = std::make_shared<ui::Label>(displayName(def_));
    label_->setPosition(5, 3);
    addChild(label_);

    const std::string& key = def_.name;
    switch (def_.type) {
        case DataType::BOOL: {
            auto box = std::make_shared<ui::DropDown>();
            box->setItems({"true", "false"});
            // Index 0 is true and 1 is false. Here and in the other controls the starting value is
            // set before the callback, so filling a row reports no edit.
            box->setSelectedIndex(bundle_->getBool(key) ? 0 : 1);
            box->setOnSelect([this](int index) {
                bundle_->putBool(def_.name, index == 0);
                changed();
            });
            control_ = box;
            break;
        }
        case DataType::BYTE:
        case DataType::DOUBLE:
        case DataType::FLOAT:
        case DataType::INT:
        case DataType::SHORT: {
            auto stepper = std::make_shared<ui::NumericStepper>();
            stepper->setStep(1);
            const double value = bundle_->getDouble(key);
            stepper->setValue(std::isnan(value) ? 0 : value);
            stepper->setOnChange([this](double v) {
                // The whole number goes to the integer types; double and float take v as the
                // stepper gave it.
                const std::int32_t whole = toInt32(v);
                switch (def_.type) {
                    case DataType::BYTE:
                        bundle_->putByte(def_.name, whole);
                        break;
                    case DataType::DOUBLE:
                        bundle_->putDouble(def_.name, v);
                        break;
                    case DataType::FLOAT:
                        bundle_->putFloat(def_.name, v);
                        break;
                    case DataType::INT:
                        bundle_->putInt(def_.name, whole);
                        break;
                    default:
                        bundle_->putShort(def_.name, whole);
                        break;
                }
                changed();
            });
            control_ = stepper;
            break;
        }
        case DataType::UTF_STRING: {
            auto input = std::make_shared<ui::TextInput>(bundle_->getUtfString(key).value_or(""));
            input->setOnChange([this](const std::string& text) {
                bundle_->putUtfString(def_.name, text);
                changed();
            });
            control_ = input;
            break;
        }
        // Other types get no control: the row shows its label only and is disabled below.
        default:
            break;
    }
    if (control_) {
        control_->setPosition(WIDTH * 0.33, 0);
        control_->setSize(WIDTH * 0.66, HEIGHT);
        addChild(control_);
    }
    // The classname says which class the record makes: changing it is no edit of a value.
    if (!control_ || key == "classname") setEnabled(false);
}

std::string EditorProperty::displayName(const PropertyDef& def) {
    return def.prettyName ? *def.prettyName : def.name;
}

void EditorProperty::changed() {
    if (onChange_) onChange_(bundle_, def_.name);
}

EditorPropertiesWindow::EditorPropertiesWindow() : ui::Window("PROPERTIES") {
    setSize(WIDTH, HEIGHT);
    setDraggable(true);
    setHasCloseButton(true);
    box_ = std::make_shared<ui::VBox>();
    box_->setPosition(5, 5);
    box_->setSpacing(0);
    addChild(box_);
}

// A destroyed model counts as no tile even while something still holds it.
Tile* EditorPropertiesWindow::tile() const {
    auto model = tile_.lock();
    if (!model || model->isDestroyed()) return nullptr;
    return dynamic_cast<Tile*>(model.get());
}

EditorProperty* EditorPropertiesWindow::row(const std::string& name) const {
    for (const auto& r : rows_) {
        if (r->definition().name == name) return r.get();
    }
    return nullptr;
}

void EditorPropertiesWindow::setSelectedTile(Tile* tile) {
    // The same tile keeps its rows, so passing it each frame does not rebuild the control being
    // typed in. tile() gives null for a destroyed tile, so that one never matches.
    if (tile && tile == this->tile()) return;
    // A null selection returns early only when nothing is left to clear; the rows of a deleted
    // tile are still removed.
    if (!tile && tile_.expired() && rows_.empty()) return;
    removeAllProperties();
    if (!tile) return;
    tile_ = tile->handle();

    std::vector<PropertyDef> defs = Kernel::getPropertyDefs(tile->classname());
    // Sorted by the label shown; the stable sort keeps the kernel's order for equal labels.
    std::stable_sort(defs.begin(), defs.end(), [](const PropertyDef& a, const PropertyDef& b) {
        return EditorProperty::displayName(a) < EditorProperty::displayName(b);
    });
    values_ = std::make_shared<Bundle>();
    tile->save(*values_);
    for (const PropertyDef& def : defs) {
        // "column" and "row" are declared as saved but only ever read (another spelling of x
        // and y): a row for them would show 0 and move the tile behind x's back. A name is
        // written only when the tile has one, and is still offered.
        if (!def.save) continue;
        if (values_->getType(def.name) == DataType::VOID && def.name != "targetname") continue;
        auto row = std::make_shared<EditorProperty>(
            values_, def, [this](const BundlePtr& bundle, const std::string& name) {
                // The tile is looked up at the moment of the edit, so a change made after it was
                // destroyed is dropped.
                Tile* shown = this->tile();
                if (shown && onChange) onChange(*shown, *bundle, name);
            });
        rows_.push_back(row);
        box_->addChild(row);
    }
}

void EditorPropertiesWindow::refresh() {
    // The tile is read first because removing the rows also forgets it. With tile_ empty,
    // setSelectedTile cannot take its same-tile exit and reads the tile's values afresh.
    Tile* shown = tile();
    removeAllProperties();
    setSelectedTile(shown);
}

void EditorPropertiesWindow::removeAllProperties() {
    box_->removeAllChildren();
    rows_.clear();
    values_.reset();
    tile_.reset();
}

}  // namespace tw
