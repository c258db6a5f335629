/*
 * Fills the general description with this product's names and gives versions their commercial
 * form, where recent major numbers appear as a year. Both public formatting methods end in
 * Formater and differ only in the edition name they hand it. The two functions at the end build
 * the controller's description, with its data folder, and then the service parameters from that
 * description's version.
 */
#include "controller/InformationApplicationOV.h"

#include <algorithm>

namespace orv {

namespace {

const TypeVersion& VersionOV()
{
    // Built at the first call, so it is ready for a description created at any moment, even during
    // static initialisation.
    static const TypeVersion version({11, 0, 5, 6}, QStringLiteral("ORVENTA"));
    return version;
}

} // namespace

TInformationApplicationOV::TInformationApplicationOV(const QString& ACodeApplication, bool AMiseAJourAutorisee,
                                                     uint8_t AGenre)
    : TInformationApplication(QStringLiteral("ORVENTA"), AMiseAJourAutorisee, VersionOV())
{
    // Set first: NomEditionGenre and FNomEtAnnee below are both built from it, and would lack the
    // product name otherwise.
    FNomLogiciel = QStringLiteral("ORVENTA");
    FNomEdition = NomEditionGenre(AGenre);
    FAnnee = QStringLiteral("2013");
    FNomEtAnnee = FNomLogiciel + u' ' + FAnnee;
    FCodeApplication = ACodeApplication;
    FProduit = TypeProduitTramontis::PTM_OV;
    FGenreApplication = AGenre;
}

QString TInformationApplicationOV::NomEditionGenre(uint8_t AGenre) const
{
    // The product name comes first or last depending on the kind: "ORVENTA Monoposte" but "Serveur
    // ORVENTA".
    switch (AGenre) {
    case GenreApplicationMonoposte: return FNomLogiciel + u' ' + InformationApplicationOV_RS_Monoposte();
    case GenreApplicationClient: return InformationApplicationOV_RS_Client() + u' ' + FNomLogiciel;
    case GenreApplicationServeur: return InformationApplicationOV_RS_Serveur() + u' ' + FNomLogiciel;
    case GenreApplicationReseau: return FNomLogiciel + QStringLiteral(".net");
    case GenreApplicationControleur: return InformationApplicationOV_RS_Controleur() + u' ' + FNomLogiciel;
    case GenreApplicationServiceWeb: return InformationApplicationOV_RS_ServiceWeb() + u' ' + FNomLogiciel;
    default: return QString();
    }
}

QString TInformationApplicationOV::Formater(const TypeVersion& AVersion, int32_t ANombre, const QString& ANomEdition,
                                            uint32_t AOptions) const
{
    QString texte;
    // When both option bits are set, leaving the name out wins over the edition name.
    if (AOptions & OptionVersionSansNom)
        texte.clear();
    else if (AOptions & OptionVersionNomEdition)
        texte = ANomEdition;
    else
        texte = FNomLogiciel;
    if (ANombre <= 0)
        return texte;
    const uint64_t majeur = AVersion.VersionMajeure();
    if (majeur > 3) {
        texte += u' ' + QString::number(majeur + 2002);
        if (ANombre > 1)
            texte += QStringLiteral(" - ") + AVersion.EnChaine(QStringLiteral("."), 1);
    } else {
        // Never more numbers than a version has, whatever the caller asks: the rest are zeros.
        const int32_t nombre = std::clamp<int32_t>(ANombre, 2, 255);
        texte += u' ' + TypeVersion(AVersion, nombre).EnChaine(QStringLiteral("."));
    }
    return texte;
}

QString TInformationApplicationOV::FormaterVersion(const TypeVersion& AVersion, int32_t ANombre, uint32_t AOptions)
{
    return Formater(AVersion, ANombre, FNomEdition, AOptions);
}

QString TInformationApplicationOV::FormaterVersionGenre(const TypeVersion& AVersion, int32_t ANombre, uint8_t AGenre,
                                                        uint32_t AOptions)
{
    // A kind the product does not have gives an empty edition name, so that option then shows no
    // name.
    return Formater(AVersion, ANombre, NomEditionGenre(AGenre), AOptions);
}

Ref<IInformationApplication> CreerInformationApplicationControleur(bool AMiseAJourAutorisee)
{
    Ref<TInformationApplicationOV> information = CreerRef<TInformationApplicationOV>(
        QStringLiteral("CONTROLEUR"), AMiseAJourAutorisee, GenreApplicationControleur);
    // Filled in every case, with the program's own folder when the common root cannot be had.
    // Options 3 below join creation (1) and the language level (2).
    QString dossier;
    // The folder is made here; when it cannot be, the data folder is still the one named, and
    // the first file written there tells why.
    (void)information->GetRepertoire(0, 4, dossier, QString(), 3);
    information->SetRepertoireDonnees(dossier);
    return information;
}

Ref<IParametresServicesNT> CreerParametresServicesNTControleur(IInformationApplication& AInformation)
{
    // Only the version is read from AInformation. The last two texts are stems that the major and
    // minor numbers complete, 11.0 giving "CTRLOV110Service", so a change of either number names
    // another service.
    return CreerRef<TParametresServicesNTMonoServeur>(AInformation.GetVersion(), QString(), QStringList(), QString(),
                                                      InformationApplicationOV_RS_DescriptionControleur(),
                                                      QStringLiteral("Ctrl OV"), QStringLiteral("CTRLOV"));
}

} // namespace orv
