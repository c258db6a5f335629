#pragma once
// Text sinks of the developer's logging kit: each receives pieces of text and line ends.

#include "platform/rtl/Object.h"
#include "platform/stream/Stream.h"

#include <QString>
#include <memory>

class QPlainTextEdit;

namespace orv {

class TTextStorage : public TObject
{
    ORV_CLASSE(TTextStorage, TObject)
public:
    TTextStorage() = default;
    TTextStorage(const TTextStorage&) = delete;
    TTextStorage& operator=(const TTextStorage&) = delete;
    virtual void clear() = 0;
    virtual void ad(const QString& aStr) = 0;
    virtual void ad_() = 0;
    virtual void adln() = 0;
};

class TNilStorage : public TTextStorage
{
    ORV_CLASSE(TNilStorage, TTextStorage)
public:
    void clear() override {}
    void ad(const QString&) override {}
    void ad_() override {}
    void adln() override {}
};

class TStringStorage : public TTextStorage
{
    ORV_CLASSE(TStringStorage, TTextStorage)
public:
    void clear() override { fBuffer.clear(); }
    void ad(const QString& aStr) override { fBuffer += aStr; }
    void ad_() override { fBuffer += u' '; }
    void adln() override { fBuffer += QStringLiteral("\r\n"); }
    const QString& GetAsString() const { return fBuffer; }

protected:
    QString fBuffer;
};

// Hands each completed line, without its line end, to flush.
class TStringBuffer : public TStringStorage
{
    ORV_CLASSE(TStringBuffer, TStringStorage)
public:
    void adln() override;
    virtual void flush(const QString& aStr) = 0;

protected:
    // Text not ended by a line end is flushed when the sink goes: each concrete sink calls
    // this from its destructor, while its flush can still run.
    void FlushRestant();
};

// The debugger's output: the process's standard error here.
class TDebugStorage : public TStringBuffer
{
    ORV_CLASSE(TDebugStorage, TStringBuffer)
public:
    ~TDebugStorage() override { FlushRestant(); }
    void flush(const QString& aStr) override;
};

class TMemoStorage : public TStringBuffer
{
    ORV_CLASSE(TMemoStorage, TStringBuffer)
public:
    explicit TMemoStorage(QPlainTextEdit* AMemo) : FMemo(AMemo) {}
    ~TMemoStorage() override { FlushRestant(); }
    void flush(const QString& aStr) override;
    // Empties the pending text only; the memo keeps its lines.
    void clear() override { fBuffer.clear(); }

private:
    QPlainTextEdit* FMemo; // not owned
};

class TDialogStorage : public TStringBuffer
{
    ORV_CLASSE(TDialogStorage, TStringBuffer)
public:
    ~TDialogStorage() override { FlushRestant(); }
    void flush(const QString& aStr) override;
};

class TUTF8StreamStorage : public TTextStorage
{
    ORV_CLASSE(TUTF8StreamStorage, TTextStorage)
public:
    explicit TUTF8StreamStorage(TStream* AStream) : FStream(AStream) {}
    void clear() override { FStream->SetSize(0); }
    void ad(const QString& aStr) override;
    void ad_() override { FStream->WriteBuffer(" ", 1); }
    void adln() override { FStream->WriteBuffer("\r\n", 2); }

protected:
    TStream* FStream; // not owned
};

class TMemStreamStorage : public TUTF8StreamStorage
{
    ORV_CLASSE(TMemStreamStorage, TUTF8StreamStorage)
public:
    explicit TMemStreamStorage(TMemoryStream* AStream) : TUTF8StreamStorage(AStream) {}
};

class TDualStorage : public TTextStorage
{
    ORV_CLASSE(TDualStorage, TTextStorage)
public:
    TDualStorage(std::unique_ptr<TTextStorage> AStorage1, std::unique_ptr<TTextStorage> AStorage2)
        : FStorage1(std::move(AStorage1)), FStorage2(std::move(AStorage2))
    {}
    void clear() override
    {
        FStorage1->clear();
        FStorage2->clear();
    }
    void ad(const QString& aStr) override
    {
        FStorage1->ad(aStr);
        FStorage2->ad(aStr);
    }
    void ad_() override
    {
        FStorage1->ad_();
        FStorage2->ad_();
    }
    void adln() override
    {
        FStorage1->adln();
        FStorage2->adln();
    }

protected:
    std::unique_ptr<TTextStorage> FStorage1;
    std::unique_ptr<TTextStorage> FStorage2;
};

// Keeps everything in memory (first sink) and copies it to a switchable second sink.
class TDbgStorage : public TDualStorage
{
    ORV_CLASSE(TDbgStorage, TDualStorage)
public:
    TDbgStorage();
    ~TDbgStorage() override;
    void adln() override;
    void SetLineEnd(const QString& ALineEnd) { FLineEnd = ALineEnd; }
    // Replaces the second sink, freeing the previous one.
    void SetSecondStorage(std::unique_ptr<TTextStorage> AStorage) { FStorage2 = std::move(AStorage); }
    TMemoryStream& MemStream() { return *FMemStream; }

private:
    std::unique_ptr<TMemoryStream> FMemStream;
    QString FLineEnd;
};

} // namespace orv
