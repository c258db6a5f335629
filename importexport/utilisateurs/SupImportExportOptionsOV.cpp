/*
 * Carries the users' text import options between the fields of the object and a property set. The
 * two methods mirror each other: each option has one key, written as a boolean or an integer and
 * read back under the same key, so a key must change in both at once.
 */
#include "importexport/utilisateurs/SupImportExportOptionsOV.h"

#include "serialisation/Proprietes.h"

namespace orv {

namespace {

// The bound is checked on the full integer, before the cast: with AMax 2, a stored 3 gives the
// default, and 256 does too, where a cast made first to an enumeration held on uint8_t would turn
// it into 0.
template <class E>
E Enumere(const TProprietes& AProps, const QString& ACle, E ADefaut, int AMax)
{
    const int32_t valeur = AProps.Get(ACle, int32_t(ADefaut));
    return valeur >= 0 && valeur <= AMax ? E(valeur) : ADefaut;
}

} // namespace

TOptionsFormatImportOV::TOptionsFormatImportOV()
{
    FTypeFormat = ieFormatString;
    FDureeEnDecimal = false;
    FOptionListe = tfelValeurUnique;
    FSeparateurListe = u',';
    FFermerApresAction = false;
}

void TOptionsFormatImportOV::LireOptions(TProprietes& P)
{
    FTypeFormat = Enumere(P, QStringLiteral("FORMATCIBLE"), ieFormatString, 2);
    FDureeEnDecimal = P.Get(QStringLiteral("DUREEENDECIMAL"), false);
    FOptionListe = Enumere(P, QStringLiteral("MODEDEPLOIEMENTLISTE"), tfelValeurUnique, 3);
    // Kept as the character's code, not as text: a comma is stored as 44, and 59 reads back as a
    // semicolon.
    FSeparateurListe = char16_t(P.Get(QStringLiteral("SEPARATEURLISTE"), int32_t(u',')));
    FModeCreationImport = Enumere(P, QStringLiteral("MODECREATIONIMPORT"), mciAjout, 2);
    FFermerApresAction = P.Get(QStringLiteral("FERMERAPRESACTION"), false);
    FDetruireAffectationEtudiant = P.Get(QStringLiteral("DETRUIREAFFECTATIONETUDIANT"), false);
}

void TOptionsFormatImportOV::EcrireOptions(TProprietes& P)
{
    P.Affecter(QStringLiteral("FORMATCIBLE"), TypeValeurProp::De(int32_t(FTypeFormat)));
    P.Affecter(QStringLiteral("DUREEENDECIMAL"), TypeValeurProp::De(FDureeEnDecimal));
    P.Affecter(QStringLiteral("MODEDEPLOIEMENTLISTE"), TypeValeurProp::De(int32_t(FOptionListe)));
    P.Affecter(QStringLiteral("SEPARATEURLISTE"), TypeValeurProp::De(int32_t(FSeparateurListe)));
    P.Affecter(QStringLiteral("MODECREATIONIMPORT"), TypeValeurProp::De(int32_t(FModeCreationImport)));
    P.Affecter(QStringLiteral("FERMERAPRESACTION"), TypeValeurProp::De(FFermerApresAction));
    P.Affecter(QStringLiteral("DETRUIREAFFECTATIONETUDIANT"), TypeValeurProp::De(FDetruireAffectationEtudiant));
}

} // namespace orv
