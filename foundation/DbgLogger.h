#pragma once
// The debug logger: indents nested blocks in one of three styles, keeps everything it wrote in
// memory (to be dumped to a file) and copies it to a switchable second sink. A tag logger
// writes only for tagged objects. One global debug logger, in the YAML style, lives from the
// program's start to its end; nothing in the system writes to it.

#include "foundation/Logger.h"
#include "foundation/ObjetInterfacable.h"

#include <QHash>
#include <QStringList>

class QPlainTextEdit;

namespace orv {

struct IIndentInterface : IInterface
{
    static constexpr TGUID IID = "{0F3B7C64-1C1D-4E38-9E5A-0B6E2F7D4C11}"_guid;

protected:
    ~IIndentInterface() = default;
};

class TBaseDbgLogger : public TLogger
{
    ORV_CLASSE(TBaseDbgLogger, TLogger)
public:
    TBaseDbgLogger();
    // Saves everything written so far; a failure is told on the debug output only.
    void Dump(const QString& aFileName);
    void Silent();
    void ToDebugString();
    void ToDialog();
    void ToMemo(QPlainTextEdit* aMemo);

protected:
    TDbgStorage* FDbgStorage; // the logger's own storage
};

class TDbgIndenter : public TBaseDbgLogger
{
    ORV_CLASSE(TDbgIndenter, TBaseDbgLogger)
public:
    enum class TypeIndentStyle { indArrow, indXML, indYAML };

    void IndentArrow() { FIndentStyle = TypeIndentStyle::indArrow; }
    void IndentXML() { FIndentStyle = TypeIndentStyle::indXML; }
    void IndentYAML() { FIndentStyle = TypeIndentStyle::indYAML; }
    // Opens a block, closed when the last reference to the answer goes.
    Ref<IIndentInterface> push(const QString& aStr);
    TLogger& log(const QString& aStr);
    TLogger& log_(const QString& aStr);
    TLogger& logln(const QString& aStr);

private:
    friend class TIndentObject;
    void Fermer();

    QString FIndentStr;
    QStringList FBlockNames;
    TypeIndentStyle FIndentStyle = TypeIndentStyle::indArrow;
};

class TDbgTagLogger : public TDbgIndenter
{
    ORV_CLASSE(TDbgTagLogger, TDbgIndenter)
public:
    void Tag(const void* AKey) { FTaggedObjects.insert(AKey, true); }
    void Untag(const void* AKey) { FTaggedObjects.remove(AKey); }
    void ClearTags() { FTaggedObjects.clear(); }
    bool isTagged(const void* AKey) const { return FTaggedObjects.contains(AKey); }
    bool isNotTagged(const void* AKey) const { return !isTagged(AKey); }

    using TDbgIndenter::log;
    using TDbgIndenter::log_;
    using TDbgIndenter::logln;
    using TDbgIndenter::push;
    // For an untagged object: no block, and the logger that writes nothing.
    Ref<IIndentInterface> push(const void* AKey, const QString& aStr);
    TLogger& log(const void* AKey, const QString& aStr);
    TLogger& log_(const void* AKey, const QString& aStr);
    TLogger& logln(const void* AKey, const QString& aStr);

private:
    QHash<const void*, bool> FTaggedObjects;
};

class TDebugLogger : public TDbgTagLogger
{
    ORV_CLASSE(TDebugLogger, TDbgTagLogger)
};

// The global debug logger (nil outside the units' lifetime).
TDebugLogger* DebugLogger();
void InitialiserUniteDbgLogger();
void FinaliserUniteDbgLogger();

} // namespace orv
