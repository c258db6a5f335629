/*
 * Holds the printing options' behaviour: loading and saving them as named properties, and turning
 * their lengths into pixels or millimetres. Each LireProps changes only the options whose key is
 * present, so the values set beforehand act as defaults, and each EcrireProps writes under the
 * same keys. Derived target classes call their base first, then handle their own keys, while fonts
 * are stored under a prefix given by their owner. Conversions go through the converter returned by
 * ConvertisseurUnitesImp(), so a pixel result holds only for the converter current at the time of
 * the call.
 */
#include "printing/OptionsImpression.h"

#include "printing/ConvertisseurUnitesImp.h"

#include <cmath>

namespace orv {

namespace {

// The value is the number of inches in a centimetre, so dividing inches by it gives centimetres.
constexpr double CmParPouce = 0.39370078740157480316;

// The current value is also passed as the default to Get, and an absent key leaves it untouched.
template <typename T>
void LireSiPresent(const TProprietes& AProprietes, const QString& ACle, T& AValeur)
{
    if (AProprietes.ProprieteExiste(ACle))
        AValeur = AProprietes.Get(ACle, AValeur);
}

// Reads as int32_t, the type the EcrireProps methods store integers with.
void LireEntier(const TProprietes& AProprietes, const QString& ACle, int& AValeur)
{
    if (AProprietes.ProprieteExiste(ACle))
        AValeur = AProprietes.Get(ACle, int32_t(AValeur));
}

// AMax is the highest valid value, itself included, and must follow the enumeration if that grows.
template <typename E>
void LireEnum(const TProprietes& AProprietes, const QString& ACle, E& AValeur, int AMax)
{
    if (!AProprietes.ProprieteExiste(ACle))
        return;
    // A value out of the enumeration (a damaged or foreign tree) keeps the current one.
    const int32_t v = AProprietes.Get(ACle, int32_t(AValeur));
    if (v >= 0 && v <= AMax)
        AValeur = E(v);
}

// Goes through long double, the type margins are written with; a double survives the round trip
// unchanged.
void LireDouble(const TProprietes& AProprietes, const QString& ACle, double& AValeur)
{
    if (AProprietes.ProprieteExiste(ACle))
        AValeur = double(AProprietes.Get(ACle, (long double)AValeur));
}

} // namespace

int TPoliceImpression::TailleSouhaiteeEnPixels(int ADelta) const
{
    // ADelta is added before the conversion, so it is in the same unit as TailleSouhaitee and not
    // in pixels.
    return ConvertisseurUnitesImp().PicasEnPixelsY(TailleSouhaitee + ADelta);
}

int TPoliceImpression::TailleMinEnPixels(int ADelta) const
{
    return ConvertisseurUnitesImp().PicasEnPixelsY(TailleMin + ADelta);
}

// The prefix carries its own final dot: "Police." gives the key "Police.TailleMin".
void TPoliceImpression::LireProps(const TProprietes& AProprietes, const QString& APrefixe)
{
    LireEntier(AProprietes, APrefixe + QStringLiteral("TailleSouhaitee"), TailleSouhaitee);
    LireEntier(AProprietes, APrefixe + QStringLiteral("TailleMin"), TailleMin);
    LireSiPresent(AProprietes, APrefixe + QStringLiteral("Nom"), Nom);
}

void TPoliceImpression::EcrireProps(TProprietes& AProprietes, const QString& APrefixe) const
{
    AProprietes.Ajouter(APrefixe + QStringLiteral("TailleSouhaitee"), TypeValeurProp::De(int32_t(TailleSouhaitee)));
    AProprietes.Ajouter(APrefixe + QStringLiteral("TailleMin"), TypeValeurProp::De(int32_t(TailleMin)));
    AProprietes.Ajouter(APrefixe + QStringLiteral("Nom"), TypeValeurProp::De(Nom));
}

// Valeurs runs left, top, right, bottom, so even indexes use the horizontal resolution and odd
// ones the vertical. AIndice must be from 0 to 3, as it is not checked.
int TMargesBase::EnPixels(int AIndice) const
{
    const double v = Valeurs[size_t(AIndice)];
    const bool horizontal = AIndice % 2 == 0;
    switch (Unite) {
    case TypeUniteImp::impCentimetre:
        return horizontal ? ConvertisseurUnitesImp().CentimetresEnPixelsX(v)
                          : ConvertisseurUnitesImp().CentimetresEnPixelsY(v);
    // Rounds to the nearest pixel, halves upwards: 2.5 gives 3 and 2.4 gives 2.
    case TypeUniteImp::impPixel: return int(std::floor(v + 0.5));
    case TypeUniteImp::impInch:
        return horizontal ? ConvertisseurUnitesImp().InchesEnPixelsX(v) : ConvertisseurUnitesImp().InchesEnPixelsY(v);
    }
    return 0;
}

void TMargesBase::SetEnPixels(int AIndice, int APixels)
{
    Valeurs[size_t(AIndice)] = APixels;
    Unite = TypeUniteImp::impPixel;
}

// ADim is taken to be in the unit of these margins; AEstHorizontale matters only for pixels, whose
// size may differ between the two axes.
double TMargesBase::EnMillimetres(double ADim, bool AEstHorizontale) const
{
    switch (Unite) {
    case TypeUniteImp::impCentimetre: return ADim * 10;
    // One inch gives 1 / 0.3937 = 2.54 centimetres, then 25.4 millimetres.
    case TypeUniteImp::impInch: return ADim / CmParPouce * 10;
    case TypeUniteImp::impPixel: {
        // Device pixels are first brought to screen pixels, then to millimetres. The cast drops
        // any fraction of a pixel before that.
        const TConvertisseurUnitesImp& c = ConvertisseurUnitesImp();
        return AEstHorizontale ? c.PixelsEcranXEnMillimetres(c.PixelsEnPixelsEcranX(int(ADim)))
                               : c.PixelsEcranYEnMillimetres(c.PixelsEnPixelsEcranY(int(ADim)));
    }
    }
    return 0;
}

void TRenduImage::SetLargeurPersonnalisee(int AValeur)
{
    FTaille.setWidth(std::min(AValeur, FTailleMaxDocPerso));
}

void TRenduImage::SetHauteurPersonnalisee(int AValeur)
{
    FTaille.setHeight(std::max(AValeur, FTailleMinDocPerso));
}

namespace {
// Portrait sizes, width first. The default is A4 and would also catch the custom format, so
// callers deal with that one beforehand.
QSize MillimetresFormat(TypeFormatDocument AFormat)
{
    switch (AFormat) {
    case TypeFormatDocument::impA5: return QSize(148, 210);
    case TypeFormatDocument::impA3: return QSize(297, 420);
    default: return QSize(210, 297);
    }
}
} // namespace

// The result is in screen pixels: a custom size is already stored that way, while the named
// formats are converted from millimetres.
QSize TRenduImage::TailleDocumentPixel() const
{
    if (FormatDocument == TypeFormatDocument::impPersonnalise)
        return FTaille;
    const QSize mm = MillimetresFormat(FormatDocument);
    return QSize(ConvertisseurUnitesImp().MillimetresEnPixelsEcranX(mm.width()),
                 ConvertisseurUnitesImp().MillimetresEnPixelsEcranY(mm.height()));
}

// The result is in tenths of a millimetre: A4 gives 2100 by 2970.
QSize TRenduImage::TailleDocumentMM() const
{
    if (FormatDocument != TypeFormatDocument::impPersonnalise)
        return MillimetresFormat(FormatDocument) * 10;
    // Multiplying before rounding keeps the tenth: 52.92 millimetres become 529.
    return QSize(Arrondir(ConvertisseurUnitesImp().PixelsEcranXEnMillimetres(FTaille.width()) * 10),
                 Arrondir(ConvertisseurUnitesImp().PixelsEcranYEnMillimetres(FTaille.height()) * 10));
}

void TOptionsCible::LireProps(const TProprietes& AProprietes)
{
    LireSiPresent(AProprietes, QStringLiteral("UnDocumentParRessource"), UnDocumentParRessource);
}

void TOptionsCible::EcrireProps(TProprietes& AProprietes) const
{
    AProprietes.Ajouter(QStringLiteral("UnDocumentParRessource"), TypeValeurProp::De(UnDocumentParRessource));
}

void TOptionsCibleImprimante::LireProps(const TProprietes& AProprietes)
{
    TOptionsCible::LireProps(AProprietes);
    LireSiPresent(AProprietes, QStringLiteral("CopiesTriees"), CopiesTriees);
    // LireEntier needs an int to write to, so the format passes through a local. It starts from
    // the current value, which therefore survives an absent key, and is narrowed to 16 bits
    // afterwards.
    int format = FormatPapier;
    LireEntier(AProprietes, QStringLiteral("FormatPapier"), format);
    FormatPapier = int16_t(format);
    LireSiPresent(AProprietes, QStringLiteral("NoirEtBlanc"), NoirEtBlanc);
    LireSiPresent(AProprietes, QStringLiteral("LisibiliteNoirEtBlanc"), LisibiliteNoirEtBlanc);
}

void TOptionsCibleImprimante::EcrireProps(TProprietes& AProprietes) const
{
    TOptionsCible::EcrireProps(AProprietes);
    AProprietes.Ajouter(QStringLiteral("CopiesTriees"), TypeValeurProp::De(CopiesTriees));
    AProprietes.Ajouter(QStringLiteral("FormatPapier"), TypeValeurProp::De(int32_t(FormatPapier)));
    AProprietes.Ajouter(QStringLiteral("NoirEtBlanc"), TypeValeurProp::De(NoirEtBlanc));
    AProprietes.Ajouter(QStringLiteral("LisibiliteNoirEtBlanc"), TypeValeurProp::De(LisibiliteNoirEtBlanc));
}

// Both sizes go through the setters, which apply their limits, so the stored size may differ from
// the one asked for.
void TOptionsCibleImage::SetTailles(int AX, int AY)
{
    RenduImage.SetLargeurPersonnalisee(AX);
    RenduImage.SetHauteurPersonnalisee(AY);
}

void TOptionsCibleImage::LireProps(const TProprietes& AProprietes)
{
    TOptionsCible::LireProps(AProprietes);
    // Older trees kept the document size in a sub-tree of their own.
    const QString prefixe =
        AProprietes.ProprieteExiste(QStringLiteral("ImageHTML")) ? QStringLiteral("ImageHTML.") : QString();
    // The prefix applies to every document key below, but not to those the base class has just
    // read. EcrireProps writes the keys without it.
    LireEnum(AProprietes, prefixe + QStringLiteral("FormatDocument"), RenduImage.FormatDocument, 3);
    // Starting from the current size lets a tree holding only one dimension keep the other.
    int largeur = RenduImage.TailleDocumentPersonnalise().width();
    int hauteur = RenduImage.TailleDocumentPersonnalise().height();
    LireEntier(AProprietes, prefixe + QStringLiteral("TailleDocumentPersonnaliseX"), largeur);
    LireEntier(AProprietes, prefixe + QStringLiteral("TailleDocumentPersonnaliseY"), hauteur);
    SetTailles(largeur, hauteur);
    LireEnum(AProprietes, prefixe + QStringLiteral("UniteDocumentPersonnalise"), RenduImage.UniteDocumentPersonnalise,
             1);
}

void TOptionsCibleImage::EcrireProps(TProprietes& AProprietes) const
{
    TOptionsCible::EcrireProps(AProprietes);
    AProprietes.Ajouter(QStringLiteral("FormatDocument"), TypeValeurProp::De(int32_t(RenduImage.FormatDocument)));
    AProprietes.Ajouter(QStringLiteral("TailleDocumentPersonnaliseX"),
                        TypeValeurProp::De(int32_t(RenduImage.TailleDocumentPersonnalise().width())));
    AProprietes.Ajouter(QStringLiteral("TailleDocumentPersonnaliseY"),
                        TypeValeurProp::De(int32_t(RenduImage.TailleDocumentPersonnalise().height())));
    AProprietes.Ajouter(QStringLiteral("UniteDocumentPersonnalise"),
                        TypeValeurProp::De(int32_t(RenduImage.UniteDocumentPersonnalise)));
}

void TOptionsCibleAvecProtectionPDF::LireProps(const TProprietes& AProprietes)
{
    // The PDF keys are read at the root of the tree, even when the base class found its document
    // size under "ImageHTML".
    TOptionsCibleImage::LireProps(AProprietes);
    LireSiPresent(AProprietes, QStringLiteral("PDFModifiable"), PDFModifiable);
    LireSiPresent(AProprietes, QStringLiteral("PDFImprimable"), PDFImprimable);
    LireSiPresent(AProprietes, QStringLiteral("PDFProtegeParMdp"), PDFProtegeParMdp);
}

void TOptionsCibleAvecProtectionPDF::EcrireProps(TProprietes& AProprietes) const
{
    TOptionsCibleImage::EcrireProps(AProprietes);
    AProprietes.Ajouter(QStringLiteral("PDFModifiable"), TypeValeurProp::De(PDFModifiable));
    AProprietes.Ajouter(QStringLiteral("PDFImprimable"), TypeValeurProp::De(PDFImprimable));
    AProprietes.Ajouter(QStringLiteral("PDFProtegeParMdp"), TypeValeurProp::De(PDFProtegeParMdp));
}

void TOptionsCiblePDF::LireProps(const TProprietes& AProprietes)
{
    TOptionsCibleAvecProtectionPDF::LireProps(AProprietes);
    LireSiPresent(AProprietes, QStringLiteral("OuvertureDossier"), OuvertureDossier);
}

void TOptionsCiblePDF::EcrireProps(TProprietes& AProprietes) const
{
    TOptionsCibleAvecProtectionPDF::EcrireProps(AProprietes);
    AProprietes.Ajouter(QStringLiteral("OuvertureDossier"), TypeValeurProp::De(OuvertureDossier));
}

// The base and the establishment count only when there is text to show: AvecBase with a NomBase of
// spaces does not bring up a heading by itself. Date, page number and logo count by their flag
// alone.
bool TOptionsRapport::EnTetePagePresente() const
{
    return AvecDate || AvecPage || AvecLogo || (AvecBase && !NomBase.trimmed().isEmpty()) ||
           (AvecEtablissement && !EnteteGauche.trimmed().isEmpty());
}

void TOptionsRapport::LireProps(const TProprietes& P)
{
    LireEnum(P, QStringLiteral("Orientation"), Orientation, 1);
    LireSiPresent(P, QStringLiteral("Page.AvecPied"), AvecPied);
    if (P.ProprieteExiste(QStringLiteral("Page.Pied"))) {
        const QString pied = P.Get(QStringLiteral("Page.Pied"), QString());
        // Splitting an empty string would give a list of one empty line, hence the separate case.
        // "a\r\nb" gives two lines.
        Pied = pied.isEmpty() ? QStringList() : pied.split(QStringLiteral("\r\n"));
    }
    LireSiPresent(P, QStringLiteral("Page.Entete.NomBase"), AvecBase);
    LireSiPresent(P, QStringLiteral("Page.Entete.Logo"), AvecLogo);
    // The identifier is stored as a cardinal and needs GetCardinal, so it cannot go through
    // LireSiPresent.
    if (P.ProprieteExiste(QStringLiteral("Page.Entete.LogoIdent")))
        LogoIdent = P.GetCardinal(QStringLiteral("Page.Entete.LogoIdent"), LogoIdent);
    LireSiPresent(P, QStringLiteral("Page.Entete.NomEtablissement"), AvecEtablissement);
    LireSiPresent(P, QStringLiteral("Page.Entete.NumPage"), AvecPage);
    LireSiPresent(P, QStringLiteral("Page.Entete.Date"), AvecDate);
    // The indexes follow the order of TMargesBase: 0 left, 1 top, 2 right, 3 bottom. Only the
    // numbers are read, and they are taken in the unit MargesPage already has.
    LireDouble(P, QStringLiteral("Page.Marges.Haut"), MargesPage.Valeurs[1]);
    LireDouble(P, QStringLiteral("Page.Marges.Bas"), MargesPage.Valeurs[3]);
    LireDouble(P, QStringLiteral("Page.Marges.Gauche"), MargesPage.Valeurs[0]);
    LireDouble(P, QStringLiteral("Page.Marges.Droite"), MargesPage.Valeurs[2]);
    PolicePied.LireProps(P, QStringLiteral("PolicePied."));
}

void TOptionsRapport::EcrireProps(TProprietes& P) const
{
    P.Ajouter(QStringLiteral("Orientation"), TypeValeurProp::De(int32_t(Orientation)));
    P.Ajouter(QStringLiteral("Page.AvecPied"), TypeValeurProp::De(AvecPied));
    // The line break must be the one LireProps splits on, or the footer would come back as a
    // single line.
    P.Ajouter(QStringLiteral("Page.Pied"), TypeValeurProp::De(Pied.join(QStringLiteral("\r\n"))));
    P.Ajouter(QStringLiteral("Page.Entete.NomBase"), TypeValeurProp::De(AvecBase));
    P.Ajouter(QStringLiteral("Page.Entete.Logo"), TypeValeurProp::De(AvecLogo));
    P.Ajouter(QStringLiteral("Page.Entete.LogoIdent"), TypeValeurProp::DeCardinal(LogoIdent));
    P.Ajouter(QStringLiteral("Page.Entete.NomEtablissement"), TypeValeurProp::De(AvecEtablissement));
    P.Ajouter(QStringLiteral("Page.Entete.NumPage"), TypeValeurProp::De(AvecPage));
    P.Ajouter(QStringLiteral("Page.Entete.Date"), TypeValeurProp::De(AvecDate));
    P.Ajouter(QStringLiteral("Page.Marges.Haut"), TypeValeurProp::De((long double)MargesPage.Valeurs[1]));
    P.Ajouter(QStringLiteral("Page.Marges.Bas"), TypeValeurProp::De((long double)MargesPage.Valeurs[3]));
    P.Ajouter(QStringLiteral("Page.Marges.Gauche"), TypeValeurProp::De((long double)MargesPage.Valeurs[0]));
    P.Ajouter(QStringLiteral("Page.Marges.Droite"), TypeValeurProp::De((long double)MargesPage.Valeurs[2]));
    PolicePied.EcrireProps(P, QStringLiteral("PolicePied."));
}

// Text height plus the top and bottom margins: 20 pixels of text with margins of 3 and 2 give 25.
// ADelta changes the font size, not the margins.
int TOptionsImprimable::HauteurLigneStd(int ADelta) const
{
    return Police.TailleSouhaiteeEnPixels(ADelta) + MargesTexte.Haut() + MargesTexte.Bas();
}

int TOptionsImprimable::HauteurLigneCommentaireStd(int ADelta) const
{
    return PoliceCommentaire.TailleSouhaiteeEnPixels(ADelta) + MargesTexte.Haut() + MargesTexte.Bas();
}

// Three quarters of the smallest margin in whole pixels, and at least 1: a margin of 5 gives 15 /
// 4 = 3, while 1 would give 0 and is raised to 1.
int TOptionsImprimable::MiniMargeTexteEnPixels() const
{
    const int m = std::min({MargesTexte.Gauche(), MargesTexte.Haut(), MargesTexte.Droite(), MargesTexte.Bas()});
    return std::max(3 * m / 4, 1);
}

// The three fonts share the same key names, so only their prefixes keep them apart; EcrireProps
// must use the same ones.
void TOptionsImprimable::LireProps(const TProprietes& P)
{
    LireEnum(P, QStringLiteral("GestionRenvois"), GestionRenvois, 3);
    Police.LireProps(P, QStringLiteral("Police."));
    LireSiPresent(P, QStringLiteral("EstRenvoisParBloc"), EstRenvoisParBloc);
    RenduTitre.Police.LireProps(P, QStringLiteral("RenduTitre.Police."));
    PoliceCommentaire.LireProps(P, QStringLiteral("PoliceCommentaire."));
}

void TOptionsImprimable::EcrireProps(TProprietes& P) const
{
    P.Ajouter(QStringLiteral("GestionRenvois"), TypeValeurProp::De(int32_t(GestionRenvois)));
    Police.EcrireProps(P, QStringLiteral("Police."));
    P.Ajouter(QStringLiteral("EstRenvoisParBloc"), TypeValeurProp::De(EstRenvoisParBloc));
    RenduTitre.Police.EcrireProps(P, QStringLiteral("RenduTitre.Police."));
    PoliceCommentaire.EcrireProps(P, QStringLiteral("PoliceCommentaire."));
}

} // namespace orv
