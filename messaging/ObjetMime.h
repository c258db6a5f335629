#pragma once
// One MIME entity: its header lines, and either a body or sections under a boundary. Its text is
// what follows the SMTP DATA command: 7-bit, non-ASCII header words as UTF-8 "Q" encoded words,
// structured headers folded at their parameters, attachments in Base64.

#include "foundation/ListeString.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/ResourceString.h"
#include "platform/stream/Stream.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace orv {

ORV_RESOURCESTRING(
    ObjetMime_RS_EnteteInvalide_S,
    u"L'en-tête de courrier électronique « %s » contient un retour à la ligne ou un caractère de contrôle.")

class TObjetMime : public TObject
{
    ORV_CLASSE(TObjetMime, TObject)
public:
    // An RFC 2047 encoded word is at most 75 characters; longer runs are cut into several.
    static constexpr int LongueurMaxMotEncode = 75;
    // RFC 5322's limit on a line, for bodies.
    static constexpr int LongueurMaxLigne = 998;

    TObjetMime() = default;
    TObjetMime(const QString& ATypeMedia, const QString& ACodage);
    ~TObjetMime() override;

    // Raises EArgumentException when the line holds CR, LF or another control character (a tab
    // aside): a line break would let the value forge further headers.
    void AjouterEntete(const QString& AEntete);
    TObjetMime* AjouterSection(const QString& ATypeMedia, const QString& ACodage);

    virtual QString EnChaine(const QStringList& AEntetesSuplementaires, bool AConteneur) const;

    static QString EncoderEnBase64(TStream& AFlux);
    // Quoted-printable (RFC 2045 §6.7) of a 7-bit text whose lines are CR LF separated: lines of
    // at most 76 characters, soft breaks where a line was longer.
    static QString EncoderQuotedPrintable(const QString& ATexte);
    static QString EncoderEntete(const QString& ALigne);
    static QString EncoderMotQ(QStringView ATexte);
    // The runs of non-ASCII text of a header line as encoded words; in free text (ATexteLibre),
    // also what a reader would otherwise decode or strip.
    static QString EncoderRuns(const QString& ALigne, bool ATexteLibre = false);
    static void VerifierEntete(const QString& AEntete);

    TObjetMime* GetSection(int AIndice) const { return FSections.at(size_t(AIndice)).get(); }
    int GetNombreSections() const { return int(FSections.size()); }
    const TypeListeString& GetEntetes() const { return FEntetes; }
    const QString& Contenu() const { return FContenu; }
    void SetContenu(const QString& AContenu) { FContenu = AContenu; }
    const QString& Separateur() const { return FSeparateur; }
    void SetSeparateur(const QString& ASeparateur) { FSeparateur = ASeparateur; }
    bool ReduireSiUneSeuleSection() const { return FReduireSiUneSeuleSection; }
    void SetReduireSiUneSeuleSection(bool AValeur) { FReduireSiUneSeuleSection = AValeur; }

protected:
    TypeListeString FEntetes;
    QString FContenu;
    std::vector<TObjetPossede<TObjetMime>> FSections;
    QString FSeparateur;
    bool FReduireSiUneSeuleSection = false;
};

} // namespace orv
