/*
 * Checks the display tree: child order and ownership, events, coordinates and change tracking. A
 * child has one parent at most, so adding it elsewhere removes it from its old container. Invalid
 * additions throw, while failed lookups and removals return null or false. Joining or leaving a
 * stage is announced to the whole subtree, but reordering within a container raises no events. A
 * container's content version rises when something below it changes, which lets caches tell
 * whether they are stale.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/display/Container.h"
#include "platform/display/Stage.h"

namespace tw {
namespace {

std::shared_ptr<Sprite> named(const std::string& name) {
    auto s = std::make_shared<Sprite>();
    s->setName(name);
    return s;
}

// Names are listed in child order, from bottom to top, so one comparison checks both membership
// and stacking.
std::vector<std::string> namesOf(const Container& c) {
    std::vector<std::string> out;
    for (const auto& child : c.children()) out.push_back(child->name());
    return out;
}

TEST(DisplayTree, AddAddAtAndRemoveKeepOrder) {
    Sprite root;
    auto a = named("a"), b = named("b"), c = named("c");
    root.addChild(a);
    root.addChild(b);
    // Index 1 pushes b up instead of replacing it, giving a, c, b.
    root.addChildAt(c, 1);
    EXPECT_EQ(namesOf(root), (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(root.getChildIndex(*b), 2);
    EXPECT_EQ(a->parent(), &root);

    EXPECT_TRUE(root.removeChild(*c));
    EXPECT_EQ(c->parent(), nullptr);
    // Removing something that is no longer a child reports false and does not throw; bad indexes
    // give null in the same way.
    EXPECT_FALSE(root.removeChild(*c));
    EXPECT_EQ(root.removeChildAt(5), nullptr);
    EXPECT_EQ(root.getChildAt(-1), nullptr);
    EXPECT_EQ(namesOf(root), (std::vector<std::string>{"a", "b"}));
}

TEST(DisplayTree, ReappendingAChildMovesItToTheTop) {
    Sprite root;
    auto a = named("a"), b = named("b"), c = named("c");
    root.addChild(a);
    root.addChild(b);
    root.addChild(c);
    int added = 0;
    // Attached after the first additions, so the count covers only the move.
    a->addEventListener(Event::ADDED, [&](Event&) { ++added; });
    root.addChild(a);
    EXPECT_EQ(namesOf(root), (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_EQ(added, 0) << "moving within the container is not a new addition";
}

TEST(DisplayTree, AddingAChildOfAnotherContainerTakesItFromThere) {
    Sprite first, second;
    auto a = named("a");
    first.addChild(a);
    second.addChild(a);
    EXPECT_EQ(first.numChildren(), 0);
    EXPECT_EQ(a->parent(), &second);
}

TEST(DisplayTree, RejectsCyclesNullAndBadIndexes) {
    auto outer = named("outer");
    auto inner = named("inner");
    outer->addChild(inner);
    // outer already contains inner, so this would close a loop, and walks up or down the tree
    // would never end. Adding a container to itself is the shortest such loop.
    EXPECT_THROW(inner->addChild(outer), std::invalid_argument);
    EXPECT_THROW(outer->addChild(outer), std::invalid_argument);
    EXPECT_THROW(outer->addChild(nullptr), std::invalid_argument);
    // outer has one child, so 5 lies past the end. The count afterwards shows that none of the
    // refused calls changed the tree.
    EXPECT_THROW(outer->addChildAt(named("x"), 5), std::out_of_range);
    EXPECT_EQ(outer->numChildren(), 1);
}

TEST(DisplayTree, FindsChildrenByNameAndType) {
    Sprite root;
    root.addChild(named("play_btn"));
    auto text = std::make_shared<Shape>();
    text->setName("shape");
    root.addChild(text);
    EXPECT_EQ(root.getChildByName("play_btn")->name(), "play_btn");
    EXPECT_EQ(root.getChildByName("nothing"), nullptr);
    EXPECT_NE(root.getChild<Shape>("shape"), nullptr);
    // The name exists but the type does not fit, so the typed lookup gives null instead of a
    // wrongly typed pointer.
    EXPECT_EQ(root.getChild<Sprite>("shape"), nullptr);
}

TEST(DisplayTree, SetChildIndexAndSwap) {
    Sprite root;
    auto a = named("a"), b = named("b"), c = named("c");
    root.addChild(a);
    root.addChild(b);
    root.addChild(c);
    EXPECT_TRUE(root.setChildIndex(*c, 0));
    EXPECT_EQ(namesOf(root), (std::vector<std::string>{"c", "a", "b"}));
    // Only the two named children trade places: c, a, b becomes b, a, c.
    EXPECT_TRUE(root.swapChildren(*c, *b));
    EXPECT_EQ(namesOf(root), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_TRUE(root.contains(*a));
}

TEST(DisplayTree, ReorderTakesOnlyAnOrderOfTheSameChildren) {
    Sprite root;
    auto a = named("a"), b = named("b"), c = named("c");
    for (const auto& child : {a, b, c}) root.addChild(child);
    int events = 0;
    for (const auto& child : {a, b, c}) {
        child->addEventListener(Event::ADDED, [&events](Event&) { ++events; });
        child->addEventListener(Event::REMOVED, [&events](Event&) { ++events; });
    }
    // Noted so that an order equal to the current one can be shown to leave the version alone and
    // spare caches a needless rebuild.
    const std::uint64_t before = root.contentVersion();
    EXPECT_TRUE(root.reorderChildren({a, b, c}));
    EXPECT_EQ(root.contentVersion(), before);  // the same order changes nothing
    EXPECT_TRUE(root.reorderChildren({c, a, b}));
    EXPECT_EQ(namesOf(root), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_GT(root.contentVersion(), before);
    EXPECT_EQ(events, 0);
    // Too few children, a duplicate, a stranger and a null. The last three have the right length,
    // so comparing sizes alone would not catch them. Each must leave the earlier order untouched.
    const std::vector<std::vector<Container::Ptr>> refused = {
        {a, b}, {a, a, b}, {a, b, named("stranger")}, {a, b, nullptr}};
    for (const auto& order : refused) {
        EXPECT_FALSE(root.reorderChildren(order)) << order.size();
        EXPECT_EQ(namesOf(root), (std::vector<std::string>{"c", "a", "b"}));
    }
}

TEST(DisplayTree, StageEventsReachEveryDescendant) {
    auto stage = std::make_shared<Stage>();
    auto holder = named("holder");
    auto leaf = named("leaf");
    holder->addChild(leaf);
    std::vector<std::string> log;
    for (auto* o :
         {static_cast<DisplayObject*>(holder.get()), static_cast<DisplayObject*>(leaf.get())}) {
        // o is captured by value because the loop variable is gone when the listener runs; log is
        // shared by reference so that the order across both objects is recorded.
        o->addEventListener(Event::ADDED_TO_STAGE,
                            [&log, o](Event&) { log.push_back("+" + o->name()); });
        o->addEventListener(Event::REMOVED_FROM_STAGE,
                            [&log, o](Event&) { log.push_back("-" + o->name()); });
    }
    EXPECT_EQ(leaf->stage(), nullptr);
    stage->addChild(holder);
    EXPECT_EQ(leaf->stage(), stage.get());
    stage->removeChild(*holder);
    EXPECT_EQ(leaf->stage(), nullptr);
    // In both directions the parent hears the event before its child.
    EXPECT_EQ(log, (std::vector<std::string>{"+holder", "+leaf", "-holder", "-leaf"}));
}

TEST(DisplayTree, CoordinatesAndBoundsFollowTheTransforms) {
    auto stage = std::make_shared<Stage>();
    auto parent = named("parent");
    parent->setPosition(100, 50);
    parent->setScale(2);
    auto box = std::make_shared<Shape>();
    box->graphics().beginFill(0xFF0000);
    box->graphics().drawRect(0, 0, 10, 20);
    box->setPosition(5, 5);
    parent->addChild(box);
    stage->addChild(parent);

    // The inner transform applies first: (10 + 5) * 2 + 100 = 130 and (20 + 5) * 2 + 50 = 100.
    Point g = box->localToGlobal({10, 20});
    EXPECT_DOUBLE_EQ(g.x, 100 + 2 * (5 + 10));
    EXPECT_DOUBLE_EQ(g.y, 50 + 2 * (5 + 20));
    Point back = box->globalToLocal(g);
    // The way back inverts the transforms and may round, hence the tolerance.
    EXPECT_NEAR(back.x, 10, 1e-9);
    EXPECT_NEAR(back.y, 20, 1e-9);

    // The corner (5, 5) maps to 100 + 2 * 5 = 110 and 50 + 2 * 5 = 60, and the 10 x 20 size
    // doubles. Bounds relative to the parent leave out the parent's own scale.
    EXPECT_EQ(box->stageBounds(), (Rect{110, 60, 20, 40}));
    EXPECT_EQ(box->getBounds(*parent), (Rect{5, 5, 10, 20}));
    // The box spans 5 to 15 inside the parent, so the width is 10 * 2 = 20; measured from 0 it
    // would be 30.
    EXPECT_DOUBLE_EQ(parent->width(), 2 * 10) << "the bounds' width, not the extent from 0";
    // Setting a width changes the scale, not the content: 60 / 10 = 6.
    parent->setWidth(60);
    EXPECT_DOUBLE_EQ(parent->scaleX(), 6);
}

TEST(DisplayTree, ContentVersionTracksChangesBelow) {
    Sprite root;
    auto child = std::make_shared<Shape>();
    root.addChild(child);
    auto before = root.contentVersion();
    auto childBefore = child->contentVersion();
    // A move changes how the parent looks but not the child's own drawing, so only the parent's
    // version rises.
    child->setX(3);
    EXPECT_GT(root.contentVersion(), before);
    EXPECT_EQ(child->contentVersion(), childBefore) << "own moves do not stale own caches";
    // Drawing changes the child's own content, so this time its own version must rise as well.
    child->graphics().drawCircle(0, 0, 3);
    EXPECT_GT(child->contentVersion(), childBefore);
}

TEST(DisplayTree, TextFormIsTheClassName) {
    EXPECT_EQ(Sprite().toString(), "[object Sprite]");
    EXPECT_EQ(Shape().toString(), "[object Shape]");
}

}  // namespace
}  // namespace tw
