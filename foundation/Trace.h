#pragma once
// A writer of numbered, time-stamped, indented text lines, handed as an optional argument to
// the components that narrate what they do. Every operation accepts a nil traceur.

#include "platform/rtl/Object.h"
#include "platform/stream/Stream.h"
#include "platform/text/Format.h"

#include <functional>
#include <memory>

namespace orv {

class TCustomTraceur;
using TTraceChangeEvent = std::function<void(TCustomTraceur* ASender, const QString& AChaine)>;

class TCustomTraceur : public TObject
{
public:
    // An empty name traces to memory. A file is appended to, others denied writing; when it
    // cannot be opened or created the trace goes to memory, silently.
    explicit TCustomTraceur(const QString& ANomFichier = QString());
    ~TCustomTraceur() override;

    virtual QString TracerDebutParagraphe(const QString& ATypeParagraphe, const QString& ANomParagraphe);
    virtual QString TracerChaine(const QString& AChaine);
    virtual QString TracerChaine(const QString& AFormat, std::initializer_list<TVarRec> AArgs);
    virtual QString TracerFinParagraphe(const QString& ATypeParagraphe);
    virtual QString TracerAttribut(const QString& ANomAttribut, const QString& AValeur);

    // Empties the destination; the line numbers go on.
    void Effacer();

    bool Actif() const { return FActif; }
    void SetActif(bool AActif) { FActif = AActif; }
    int Indentation() const { return FIndentation; }
    void SetIndentation(int AIndentation) { FIndentation = std::max(0, AIndentation); }
    int TailleIndent() const { return FTailleIndent; }
    void SetTailleIndent(int ATaille) { FTailleIndent = std::clamp(ATaille, 1, 8); }
    TStream* Stream() const { return FStream.get(); }
    bool AvecNumerosDeLigne() const { return FAvecNumerosDeLigne; }
    void SetAvecNumerosDeLigne(bool AValeur) { FAvecNumerosDeLigne = AValeur; }
    bool AvecDateEtHeure() const { return FAvecDateEtHeure; }
    void SetAvecDateEtHeure(bool AValeur) { FAvecDateEtHeure = AValeur; }

    TTraceChangeEvent OnTraceChangeEvent;

private:
    bool FActif = true;
    int FIndentation = 0;
    int FTailleIndent = 2;
    std::unique_ptr<TStream> FStream;
    int FLigneCourante = 0;
    bool FAvecNumerosDeLigne = false;
    bool FAvecDateEtHeure = false;
};

// The nil-tolerant forms callers use with their optional traceur.
QString TracerChaine(TCustomTraceur* ATraceur, const QString& AChaine);
QString TracerChaine(TCustomTraceur* ATraceur, const QString& AFormat, std::initializer_list<TVarRec> AArgs);
QString TracerDebutParagraphe(TCustomTraceur* ATraceur, const QString& ATypeParagraphe, const QString& ANomParagraphe);
QString TracerFinParagraphe(TCustomTraceur* ATraceur, const QString& ATypeParagraphe);
QString TracerAttribut(TCustomTraceur* ATraceur, const QString& ANomAttribut, const QString& AValeur);

} // namespace orv
