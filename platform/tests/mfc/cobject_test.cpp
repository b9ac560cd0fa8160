// Run-time class records: derivation, dynamic creation and the serializable-class table.
#include <plat/mfc/archive.h>
#include <plat/mfc/cobject.h>

#include <gtest/gtest.h>

// The test classes have external linkage: their serialization operators are found by argument lookup.
class CTestAnimal : public CObject {
  DECLARE_DYNAMIC(CTestAnimal)
};
class CTestDog : public CTestAnimal {
  DECLARE_DYNCREATE(CTestDog)
};
class CTestCat : public CTestAnimal {
  DECLARE_SERIAL(CTestCat)
};


// The base named here links the class records, which is how CTestDog counts as derived from both
// CTestAnimal and CObject. The 2 given for CTestCat is the schema number read back through
// m_wSchema.
IMPLEMENT_DYNAMIC(CTestAnimal, CObject)
IMPLEMENT_DYNCREATE(CTestDog, CTestAnimal)
IMPLEMENT_SERIAL(CTestCat, CTestAnimal, 2)

namespace {

TEST(RuntimeClass, DerivationAndCreation) {
  CRuntimeClass* dog = RUNTIME_CLASS(CTestDog);
  EXPECT_STREQ(dog->m_lpszClassName, "CTestDog");
  EXPECT_EQ(dog->m_nObjectSize, static_cast<int>(sizeof(CTestDog)));
  EXPECT_TRUE(dog->IsDerivedFrom(RUNTIME_CLASS(CTestAnimal)));
  EXPECT_TRUE(dog->IsDerivedFrom(RUNTIME_CLASS(CObject)));
  EXPECT_FALSE(RUNTIME_CLASS(CTestAnimal)->IsDerivedFrom(dog));
  // DECLARE_DYNAMIC gives a class its record but no means of creation, so CreateObject returns
  // null instead of an object.
  EXPECT_EQ(RUNTIME_CLASS(CTestAnimal)->CreateObject(), nullptr);

  CObject* made = dog->CreateObject();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetRuntimeClass(), dog);
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CTestAnimal)));
  EXPECT_FALSE(made->IsKindOf(RUNTIME_CLASS(CTestCat)));
  EXPECT_FALSE(made->IsSerializable());
  // CreateObject hands over a heap object that the caller must delete.
  delete made;

  CTestCat cat;
  EXPECT_TRUE(cat.IsSerializable());
  EXPECT_EQ(RUNTIME_CLASS(CTestCat)->m_wSchema, 2u);
}

TEST(RuntimeClass, OnlySerializableClassesAreInTheNameTable) {
  EXPECT_EQ(plat::find_serializable_class("CTestCat", 8), RUNTIME_CLASS(CTestCat));
  EXPECT_EQ(plat::find_serializable_class("CTestDog", 8), nullptr);
  // The whole name has to match: the first seven characters of "CTestCat" find nothing.
  EXPECT_EQ(plat::find_serializable_class("CTestCa", 7), nullptr);
  {
    CRuntimeClass temp = {"CTestTemporary", 8, 1, nullptr, RUNTIME_CLASS(CObject)};
    // reg is declared after temp and so is destroyed before it, which takes the record out of the
    // table while it still exists. The inner block ends both ahead of the last lookup.
    plat::ClassRegistration reg(&temp);
    EXPECT_EQ(plat::find_serializable_class("CTestTemporary", 14), &temp);
  }
  EXPECT_EQ(plat::find_serializable_class("CTestTemporary", 14), nullptr) << "unregistered with its module";
}

}  // namespace
