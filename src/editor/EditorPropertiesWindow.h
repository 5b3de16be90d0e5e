// The editor's PROPERTIES window: one EditorProperty row per saved property of the selected
// tile, sorted by display name. Each row edits one entry of a bundle holding the tile's saved
// values and reports the whole bundle after every change; the window hands it on to its
// owner, which restores it into the tile so the tile takes the value at once.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Bundle.h"
#include "engine/Model.h"
#include "engine/ModelDef.h"
#include "platform/ui/Controls.h"

namespace tw {

class Tile;

// One row: a label with the property's display name and a value control chosen by the
// property's type (a true/false drop-down, a numeric stepper, a text input, or none).
class EditorProperty : public ui::Panel {
  public:
    static constexpr double WIDTH = 390;
    static constexpr double HEIGHT = 20;

    using ChangeCallback = std::function<void(const BundlePtr& bundle, const std::string& name)>;

    EditorProperty(BundlePtr bundle, PropertyDef def, ChangeCallback onChange);

    // The pretty name, or the name when it has none.
    static std::string displayName(const PropertyDef& def);

    const PropertyDef& definition() const { return def_; }
    const std::shared_ptr<ui::Label>& label() const { return label_; }
    // Null for a type without a control.
    const std::shared_ptr<ui::Control>& valueControl() const { return control_; }

  private:
    void changed();

    BundlePtr bundle_;
    PropertyDef def_;
    ChangeCallback onChange_;
    std::shared_ptr<ui::Label> label_;
    std::shared_ptr<ui::Control> control_;
};

class EditorPropertiesWindow : public ui::Window {
  public:
    static constexpr double WIDTH = 400;
    static constexpr double HEIGHT = 350;

    using ChangeCallback =
        std::function<void(Tile& tile, const Bundle& values, const std::string& name)>;

    EditorPropertiesWindow();

    // Shows the tile's saved properties; nothing happens when it is the tile shown already.
    void setSelectedTile(Tile* tile);
    // Rebuilds the rows from the tile's current values (after an edit was refused).
    void refresh();
    void removeAllProperties();

    Tile* tile() const;
    const BundlePtr& values() const { return values_; }
    const std::vector<std::shared_ptr<EditorProperty>>& rows() const { return rows_; }
    // The row of a property, or null.
    EditorProperty* row(const std::string& name) const;

    ChangeCallback onChange;

  private:
    std::shared_ptr<ui::VBox> box_;
    std::vector<std::shared_ptr<EditorProperty>> rows_;
    ModelRef tile_;
    BundlePtr values_;
};

}  // namespace tw
