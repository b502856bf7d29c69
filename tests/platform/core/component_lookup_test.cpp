// Finding components by type gives what dynamic_cast gives, the first time a
// class is asked for and every time after: for base classes, for a second
// base that sits further into the object, and for classes derived from
// concrete ones.
#include <gmock/gmock.h>

#include "platform/core/runtime.hpp"
#include "support/runtime_fixture.hpp"

namespace ih {
namespace {

struct Marked {
  virtual ~Marked() = default;
  int mark = 0;
};

class Plain : public Behaviour {
 public:
  IH_COMPONENT(Plain)
};

class Both : public Behaviour, public Marked {
 public:
  IH_COMPONENT(Both)
  double padding[3] = {};
};

class MoreBoth : public Both {
 public:
  IH_COMPONENT(MoreBoth)
};

class Lone : public Component {
 public:
  IH_COMPONENT(Lone)
};

class ComponentLookup : public testing::RuntimeTest {};

TEST_F(ComponentLookup, AgreesWithDynamicCastForEveryClassAndTypeAskedTwice) {
  SceneObject* o = nullptr;
  loadNow("S", [&](Runtime& r) {
    o = &r.create("O");
    o->add<Lone>();
    o->add<Plain>();
    o->add<Both>().mark = 1;
    o->add<MoreBoth>().mark = 2;
  });
  for (int round = 0; round < 2; ++round)
    for (auto& c : o->components()) {
      Component* p = c.get();
      SCOPED_TRACE(std::string(p->className()) + " round " + std::to_string(round));
      EXPECT_EQ(componentAs<Behaviour>(p), dynamic_cast<Behaviour*>(p));
      EXPECT_EQ(componentAs<Plain>(p), dynamic_cast<Plain*>(p));
      EXPECT_EQ(componentAs<Both>(p), dynamic_cast<Both*>(p));
      EXPECT_EQ(componentAs<MoreBoth>(p), dynamic_cast<MoreBoth*>(p));
      EXPECT_EQ(componentAs<Marked>(p), dynamic_cast<Marked*>(p));
      EXPECT_EQ(componentAs<const Marked>(static_cast<const Component*>(p)), dynamic_cast<const Marked*>(p));
      EXPECT_EQ(componentAs<Lone>(p), dynamic_cast<Lone*>(p));
    }
  ASSERT_NE(o->get<Marked>(), nullptr);
  EXPECT_EQ(o->get<Marked>()->mark, 1);
  std::vector<Marked*> all;
  o->getAllInChildren<Marked>(all);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]->mark, 1);
  EXPECT_EQ(all[1]->mark, 2);
  EXPECT_EQ(rt.findFirst<MoreBoth>(), o->get<MoreBoth>());
  rt.destroy(*o->get<Both>());  // the first Marked now is the derived one's
  EXPECT_EQ(o->get<Marked>()->mark, 2);
  EXPECT_EQ(componentAs<Marked>(static_cast<Component*>(nullptr)), nullptr);
}

}  // namespace
}  // namespace ih
