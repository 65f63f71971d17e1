// The parts of Apple's Objective-C runtime interface that the macOS layer and GNUstep's headers
// use: registering a class at run time, its methods and protocols, associated objects.
#pragma once

#include <objc/objc.h>
#include <stdint.h>

typedef struct objc_method* Method;
typedef struct objc_ivar* Ivar;
typedef struct objc_property* objc_property_t;

struct objc_method_description {
  SEL name;
  char* types;
};

typedef enum objc_AssociationPolicy : uintptr_t {
  OBJC_ASSOCIATION_ASSIGN = 0,
  OBJC_ASSOCIATION_RETAIN_NONATOMIC = 1,
  OBJC_ASSOCIATION_COPY_NONATOMIC = 3,
  OBJC_ASSOCIATION_RETAIN = 01401,
  OBJC_ASSOCIATION_COPY = 01403,
} objc_AssociationPolicy;

#ifdef __cplusplus
extern "C" {
#endif

Class objc_getClass(const char* name);
Class objc_lookUpClass(const char* name);
Class objc_allocateClassPair(Class superclass, const char* name, size_t extraBytes);
void objc_registerClassPair(Class cls);
Protocol* objc_getProtocol(const char* name);
BOOL class_addMethod(Class cls, SEL name, IMP imp, const char* types);
BOOL class_addProtocol(Class cls, Protocol* protocol);
BOOL class_conformsToProtocol(Class cls, Protocol* protocol);
const char* class_getName(Class cls);
Class object_getClass(id obj);
SEL sel_registerName(const char* str);
const char* sel_getName(SEL sel);
IMP imp_implementationWithBlock(id block);
void objc_setAssociatedObject(id object, const void* key, id value, objc_AssociationPolicy policy);
id objc_getAssociatedObject(id object, const void* key);

#ifdef __cplusplus
}
#endif
