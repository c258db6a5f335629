#pragma once
// Text representations of values (debug dumps and displays) and the registry that gives each
// type its declaration: the type's DefaultStringRepr attribute, or none. It has no start-up
// registration and no choice by kind.

#include "serialisation/AttributsRTTI.h"
#include "serialisation/SingletonInfos.h"

#include <QString>

namespace orv {

// A declaration class of a text representation.
class TStringReprDecl
{
public:
    virtual ~TStringReprDecl() = default;
    // The text of the value at AContenu.
    virtual QString ToStringRepr(const void* AContenu) const = 0;
    // Stores the value that ARepr reads as; the base reads nothing and answers False.
    virtual bool FromStrinRepr(void* AContenu, const QString& ARepr) const;
};

class TInfosGlobalesStringRepr : public TSingletonInfosGlobales<TClassStringReprDecl, TInfosGlobalesStringRepr>
{
public:
    static TClassStringReprDecl CalculerInfo(const TTypeInfo* AInfos, int32_t ASize);
};

void FinaliserUniteBaseStringRepr();

} // namespace orv
