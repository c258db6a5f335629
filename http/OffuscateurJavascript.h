#pragma once
// Minification of the web files read from disk: comments, debug-only zones, assert calls and
// needless blanks go; identifiers and every other token stay as written. A small tokenizer reads
// the source line by line and returns one token at a time with the blanks before it; the
// minifier chains the tokens, rewrites the chain in passes and joins it back into text.

#include "platform/stream/Stream.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace orv {

class TTraceSimple;

enum class TypeGenreTokenJs : uint8_t { FIN, IDENT, NOMBRE, CHAINE, COMMENTAIRE, SYMBOLE, OPERATEURMUL, EXPREG, VIDE };

enum class TypeLangageOffuscation : uint8_t { TLO_Javascript, TLO_Css };

enum TypeOptionOffuscation : uint32_t {
    TOO_SupprimerCommentaires = 1u << 0,
    TOO_SupprimerCaracteresInutile = 1u << 1,
    TOO_SupprimerAssert = 1u << 2,
    TOO_SupprimerZoneDEBUG = 1u << 3,
};
using TypeOptionsOffuscation = uint32_t;

class TContexteParseurJs
{
public:
    void Copier(TContexteParseurJs& ADestination) const { ADestination = *this; }

    QString FNomFichier;
    QString FToken;
    TypeGenreTokenJs FGenreToken = TypeGenreTokenJs::FIN;
    QString FChaineCherchee;
    int FLigne = 0;
    int FColonne = 1;
};

class TParseurCodeJs
{
public:
    explicit TParseurCodeJs(bool AllouerContexte = true);

    // Style sheets know neither line comments nor regular expressions: "url(//host/a.png)" is
    // text there.
    void SetLangage(TypeLangageOffuscation ALangage) { FLangage = ALangage; }

    // A stream is read from its start with its byte-order mark (UTF-8, UTF-16 either way; UTF-8
    // without one); without a stream the named file is read.
    void SetFichier(const QString& ANomFichier, TStream* AStream);
    void SetChaine(const QString& AChaine);
    bool AllerAuDebut();
    bool Avancer();
    bool EstPremierDeLigne() const;

    std::unique_ptr<TContexteParseurJs> ContexteCourant() const { return std::make_unique<TContexteParseurJs>(); }
    void SauverContexte(TContexteParseurJs& AContexte) const { FContexte.Copier(AContexte); }
    void RestaurerContexte(const TContexteParseurJs& AContexte);

    // Empty without a source.
    QString EncodageOrigine() const { return FEncodageOrigine; }
    const QString& NomFichier() const { return FContexte.FNomFichier; }
    const QStringList& Buffer() const { return FBuffer; }
    int Ligne() const { return FContexte.FLigne; }
    int Colonne() const { return FContexte.FColonne; }
    const QString& Token() const { return FContexte.FToken; }
    const QString& PreToken() const { return FPreToken; }
    int NbPreLignes() const { return FNbPreLignes; }
    TypeGenreTokenJs GenreToken() const { return FContexte.FGenreToken; }
    // A "/" where an expression may start opened none that closed on its line: the source is not
    // valid there, and its tokens may read otherwise once lines are joined.
    bool ExpRegNonFermee() const { return FExpRegNonFermee; }

    bool Option_CaseSensitive = false;

private:
    void Charger(const QString& ATexte);
    bool ExpRegPermise() const;
    bool LireNombre(const QString& L, int& i);
    // From the opening character at i: true when the token ended on this line.
    bool PoursuivreChaine(const QString& L, int& i);
    bool PoursuivreGabarit(const QString& L, int& i);
    bool PoursuivreExpReg(const QString& L, int& i);

    TContexteParseurJs FContexte;
    QStringList FBuffer;
    QString FEncodageOrigine;
    QString FPreToken;
    int FNbPreLignes = 0;
    bool FCharge = false;
    TypeLangageOffuscation FLangage = TypeLangageOffuscation::TLO_Javascript;
    // The last token that was neither a comment nor blanks, for telling a division from a
    // regular expression.
    QString FDernierSignificatif;
    TypeGenreTokenJs FGenreDernierSignificatif = TypeGenreTokenJs::FIN;
    // What a token spanning lines is still inside of.
    QString FPileGabarit;
    char16_t FQuoteOuverte = 0;
    bool FExpRegNonFermee = false;
};

struct TPositionSection
{
    int Ligne = -1;
    int Colonne = -1;
};

struct TSection
{
    QString Token;
    QString PreToken;
    TypeGenreTokenJs GenreToken = TypeGenreTokenJs::FIN;
    bool NouvelleLigne = false;
    TPositionSection PositionInitiale;
    TSection* Precedent = nullptr;
    TSection* Suivant = nullptr;
};

class TSections
{
public:
    explicit TSections(const QString& ANom = QString()) : FNom(ANom) {}
    ~TSections() { Vider(); }
    TSections(const TSections&) = delete;
    TSections& operator=(const TSections&) = delete;

    TSection* Ajouter(TSection* ASection);
    // Inserted before ASuivant (at the end when nil).
    TSection* InsererAvant(TSection* ASection, TSection* ASuivant);
    TSection* GetPremier() const { return FPremiereSection; }
    TSection* GetDernier() const { return FDerniereSection; }
    TSection* GetSuivant(TSection* ASection) const { return ASection ? ASection->Suivant : FPremiereSection; }
    TSection* GetPrecedent(TSection* ASection) const { return ASection ? ASection->Precedent : nullptr; }
    TSection* Supprimer(TSection* ASection);
    // The chain from ASection on, cut off this list; the caller owns it.
    TSection* ExtraireAPartirDeSection(TSection* ASection);
    void Vider();
    const QString& Nom() const { return FNom; }

private:
    QString FNom;
    TSection* FPremiereSection = nullptr;
    TSection* FDerniereSection = nullptr;
};

class TOffuscateurJavascript
{
public:
    // The trace is not owned and may be nil.
    TOffuscateurJavascript(TypeLangageOffuscation ALangage, TTraceSimple* ATrace);

    // The stream is read whole as UTF-8 and left to the caller; the result is the caller's.
    std::unique_ptr<TStream> OffuscerStream(const QString& ANomFichier, TStream& AStream,
                                            TypeOptionsOffuscation AOptions, int ANbMaxCaracteresLigne);
    QString OffuscerChaine(const QString& AChaine, const QString& ANomFichier, TypeOptionsOffuscation AOptions,
                           int ANbMaxCaracteresLigne);

private:
    void Decouper(TSections& ASections, const QString& AChaine, const QString& ANomFichier, bool ASupprimerZoneDebug);
    void SupprimerCommentairesSections(TSections& ASections);
    void SupprimerAsserts(TSections& ASections);
    void SupprimerBlancs(TSections& ASections);
    void CouperLignes(TSections& ASections, int ANbMaxCaracteresLigne);
    static QString Assembler(const TSections& ASections);

    TypeLangageOffuscation FLangage;
    TTraceSimple* FTrace;
};

} // namespace orv
