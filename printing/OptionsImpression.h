#pragma once
// The options of a print: fonts, margins, document sizes, the targets' options, the report's
// and each printable's. Each class reads and writes itself in a property tree under fixed keys;
// a prefix ("Page.", "RenduTitre.") places a sub-object in its parent's sub-tree. Reading takes
// only the keys present; writing adds every key, and fails on a tree that already holds them.
//
// Sizes in pixels come from the current unit converter (ConvertisseurUnitesImp.h).

#include "platform/vcl/TypesGraphiques.h"
#include "printing/DessinImp.h"
#include "serialisation/Proprietes.h"

#include <QSize>
#include <QStringList>
#include <array>

namespace orv {

enum class TypeFormatDocument : uint8_t { impA5, impA4, impA3, impPersonnalise };
enum class TypeUniteImageImp : uint8_t { imgMillimetre, imgPixel };
enum class TypeGestionRenvois : uint8_t {
    impRenvoisAucun,
    impRenvoisSousBloc,
    impRenvoisApresPage,
    impRenvoisCumulesALaFin
};
enum class TypeUniteImp : uint8_t { impCentimetre, impPixel, impInch };
enum class TPrinterOrientation : uint8_t { poPortrait, poLandscape };

class TPoliceImpression
{
public:
    TPoliceImpression() = default;
    TPoliceImpression(const QString& ANom, TypePica ATailleSouhaitee, TypePica ATailleMin)
        : TailleSouhaitee(ATailleSouhaitee), TailleMin(ATailleMin), Nom(ANom)
    {}

    TypePica TailleSouhaitee = 8;
    TypePica TailleMin = 5;
    QString Nom = QStringLiteral("Arial");

    int TailleSouhaiteeEnPixels(int ADelta = 0) const;
    int TailleMinEnPixels(int ADelta = 0) const;

    void LireProps(const TProprietes& AProprietes, const QString& APrefixe);
    void EcrireProps(TProprietes& AProprietes, const QString& APrefixe) const;
};

// Four values: 0 left, 1 top, 2 right, 3 bottom (even horizontal, odd vertical).
class TMargesBase
{
public:
    TypeUniteImp Unite = TypeUniteImp::impCentimetre;
    std::array<double, 4> Valeurs{0, 0, 0, 0};

    int EnPixels(int AIndice) const;
    void SetEnPixels(int AIndice, int APixels);
    double EnMillimetres(double ADim, bool AEstHorizontale) const;
    double EnMillimetresParIndex(int AIndice) const
    {
        return EnMillimetres(Valeurs[size_t(AIndice)], AIndice % 2 == 0);
    }

    int Gauche() const { return EnPixels(0); }
    int Haut() const { return EnPixels(1); }
    int Droite() const { return EnPixels(2); }
    int Bas() const { return EnPixels(3); }
};

// Page and text margins, the non-printable border.
class TMarges : public TMargesBase
{
public:
    TMarges() = default;
    TMarges(double AGauche, double AHaut, double ADroite, double ABas) { Valeurs = {AGauche, AHaut, ADroite, ABas}; }
};
// Heights of the header and footer zones: Haut and Bas.
using TMargesHautEtBas = TMarges;
// Gutters between blocks: horizontal (0) and vertical (1).
class TGouttieres : public TMargesBase
{
public:
    TGouttieres(double AHorizontal = 0, double AVertical = 0) { Valeurs = {AHorizontal, AVertical, 0, 0}; }
    int Horizontal() const { return EnPixels(0); }
    int Vertical() const { return EnPixels(1); }
};
class TMargeVerticale : public TMargesBase
{
public:
    explicit TMargeVerticale(double AVertical = 0) { Valeurs = {0, AVertical, 0, 0}; }
    int Vertical() const { return EnPixels(1); }
};

class TRenduImage
{
public:
    static constexpr int FTailleMaxDocPerso = 3000;
    static constexpr int FTailleMinDocPerso = 300;

    TypeFormatDocument FormatDocument = TypeFormatDocument::impA4;
    TypeUniteImageImp UniteDocumentPersonnalise = TypeUniteImageImp::imgPixel;

    QSize TailleDocumentPersonnalise() const { return FTaille; }
    // Capped at 3000; no lower bound.
    void SetLargeurPersonnalisee(int AValeur);
    // Raised to 300; no upper bound.
    void SetHauteurPersonnalisee(int AValeur);
    // Screen pixels (the custom size as it is).
    QSize TailleDocumentPixel() const;
    // Tenths of a millimetre.
    QSize TailleDocumentMM() const;

private:
    QSize FTaille{1024, 768};
};

class TOptionsCible
{
public:
    virtual ~TOptionsCible() = default;
    TMarges MargesNonImprimable;
    bool UnDocumentParRessource = false;
    bool DeclencherAlerteCible = false;
    int LimiteAlerteCible = 0;

    virtual void LireProps(const TProprietes& AProprietes);
    virtual void EcrireProps(TProprietes& AProprietes) const;
};

class TOptionsCibleImprimante : public TOptionsCible
{
public:
    int NbCopies = 1;
    int16_t FormatPapier = 0;
    bool CopiesTriees = false;
    int16_t Qualite = 0;
    bool NoirEtBlanc = false;
    bool LisibiliteNoirEtBlanc = false;

    void LireProps(const TProprietes& AProprietes) override;
    void EcrireProps(TProprietes& AProprietes) const override;
};

class TOptionsCibleImage : public TOptionsCible
{
public:
    TOptionsCibleImage() { RenduImage.FormatDocument = TypeFormatDocument::impPersonnalise; }
    TRenduImage RenduImage;
    void SetTailles(int AX, int AY);

    void LireProps(const TProprietes& AProprietes) override;
    void EcrireProps(TProprietes& AProprietes) const override;
};

// The user password is kept in memory for one generation and never written to the tree: a
// property tree ends up in a settings file, and a password there would be readable by anyone
// who can read that file. A tree holding one (older settings) is read without it.
class TOptionsCibleAvecProtectionPDF : public TOptionsCibleImage
{
public:
    bool PDFModifiable = false;
    bool PDFImprimable = true;
    bool PDFProtegeParMdp = false;
    QString PDFMdp;

    void LireProps(const TProprietes& AProprietes) override;
    void EcrireProps(TProprietes& AProprietes) const override;
};

class TOptionsCiblePDF : public TOptionsCibleAvecProtectionPDF
{
public:
    TOptionsCiblePDF()
    {
        RenduImage.FormatDocument = TypeFormatDocument::impA4;
        RenduImage.UniteDocumentPersonnalise = TypeUniteImageImp::imgMillimetre;
    }
    QString Repertoire;
    bool OuvertureDossier = false;
    bool ConfirmationRepertoire = true;

    void LireProps(const TProprietes& AProprietes) override;
    void EcrireProps(TProprietes& AProprietes) const override;
};

class TOptionsRapport
{
public:
    bool DebugTrace = false;
    TPrinterOrientation Orientation = TPrinterOrientation::poLandscape;
    QString NomDuJob;
    bool AvecDate = true;
    bool AvecPage = true;
    bool AvecBase = false;
    bool AvecLogo = false;
    uint32_t LogoIdent = 0;
    bool AvecEtablissement = true;
    QString EnteteGauche;
    bool AvecPied = true;
    QStringList Pied;
    TMarges MargesPage{1, 1, 1, 1};
    TMargesHautEtBas TaillesEnteteEtPied{0, 0.5, 0, 0.5};
    TPoliceImpression PoliceEntete;
    TPoliceImpression PolicePied;
    TMargeVerticale MargePiedPage{0.3};
    QString NomBase;
    int NbRepetitionsPourMassicotage = 1;
    TGouttieres GouttieresMassicotage{1, 1};
    bool InterdireSortie = false;
    bool AvecCopyright = true;

    bool EnTetePagePresente() const;

    void LireProps(const TProprietes& AProprietes);
    void EcrireProps(TProprietes& AProprietes) const;
};

class TRenduTitre
{
public:
    TPoliceImpression Police{QStringLiteral("Arial"), 12, 5};
    bool Gras = true;
    TAlignment Alignement = TAlignment::taCenter;
    TMargeVerticale MargeTitre{0.1};
    TMargeVerticale MargeSousTitre{0.1};
};

class TOptionsImprimable
{
public:
    bool RenvoisSontDelegues = false;
    TRenduTitre RenduTitre;
    QString Titre = QStringLiteral("Titre non précisé");
    TGouttieres GouttieresBlocs{1, 1};
    TMarges MargesTexte{0.04, 0.05, 0.04, 0.05};
    TPoliceImpression Police{QStringLiteral("Arial"), 8, 3};
    bool EstRenvoisParBloc = false;
    TypeGestionRenvois GestionRenvois = TypeGestionRenvois::impRenvoisAucun;
    TPoliceImpression PoliceCommentaire{QStringLiteral("Arial"), 8, 3};
    TMargeVerticale MargeCommentaire{0.05};

    int HauteurLigneStd(int ADelta = 0) const;
    int HauteurLigneCommentaireStd(int ADelta = 0) const;
    int MiniMargeTexteEnPixels() const;

    void LireProps(const TProprietes& AProprietes);
    void EcrireProps(TProprietes& AProprietes) const;
};

} // namespace orv
