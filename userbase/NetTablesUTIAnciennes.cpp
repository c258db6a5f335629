/*
 * Brings the user, group, assignment and profile records of older user-base files to the current
 * article types. Users and groups first go through a shared helper that copies the plain fields
 * and decodes the special ones, then each form adds what is its own: the name, the rights, the
 * account reference. Profiles take another path: they are kept as they are read, and
 * ConvertirProfils later creates a data server for each and records the pair of old and new
 * idents. Assignments read those pairs back through the same translator name, so their conversion
 * has to come after ConvertirProfils. A conversion that fails reports through AErreur and stops at
 * that step.
 */
#include "userbase/NetTablesUTIAnciennes.h"

#include "foundation/Hexa.h"
#include "foundation/KXFactoryGUID.h"
#include "foundation/TraceSimple.h"
#include "platform/text/Format.h"
#include "tables/file/NetBase.h"
#include "tables/memory/DictionnaireConvertisseurs.h"
#include "userbase/ChampsStockes.h"

namespace orv {

namespace {

// An old login or password: the hexadecimal text of its fixed form, whose size it must have.
template <class TValeur, class TV1>
bool DepuisHexaV1(const QString& AHexa, TValeur& AValeur)
{
    // The length is checked before decoding because the bytes go straight into a fixed buffer: two
    // digits for each byte, so a form of 16 bytes takes exactly 32 characters and a text of 31 or
    // 34 is refused.
    TV1 ancien;
    if (AHexa.size() != qsizetype(2 * ancien.Octets.size()) ||
        !EssayerHexaVersOctets(AHexa, ancien.Octets.data(), int(ancien.Octets.size())))
        return false;
    try {
        // The current value is built from the old fixed form, and this may throw. The exception is
        // turned into False so that both kinds of failure reach the caller the same way.
        AValeur = TValeur(ancien);
    } catch (const Exception&) {
        // The caller reports the field: an old value that cannot be deciphered.
        return false;
    }
    return true;
}

// AGenre is written only when the low byte is a member of the enumeration; on False it keeps its
// former value.
bool GenreUtilisateurDepuisCardinal(uint32_t AValeur, TypeGenreUtilisateur& AGenre)
{
    // The three upper bytes are ignored: 0x00000501 is read as 1, the same as 0x00000001.
    const uint32_t octet = AValeur & 0xFF;
    if (!EnumerationValide<TypeGenreUtilisateur>(octet))
        return false;
    AGenre = TypeGenreUtilisateur(octet);
    return true;
}

// The whole name is compared, whatever its case: "zub" matches, "ZUB 2" does not.
bool EstProduitZubOuOrventa(const QString& ANom)
{
    return ANom.compare(QStringLiteral("ZUB"), Qt::CaseInsensitive) == 0 ||
           ANom.compare(QStringLiteral("ORVENTA"), Qt::CaseInsensitive) == 0;
}

// Without base information the name is empty. It then matches neither product, and the group
// conversions take their GCM_VIESCOLAIRE branch.
QString NomProduitFichier(TNetXiBaseUtilisateurs& AItem)
{
    return AItem.GetInfosBase() ? AItem.GetInfosBase()->GetVersionFichier().NomApplication : QString();
}

// What the older user forms keep otherwise than the current one: the kind in a Cardinal's low
// byte, the ciphered values as the hexadecimal text of their fixed form, the name alone in the
// oldest forms, the account as an ident.
using ParticuliersUtilisateurAncien =
    TChampsParticuliers<&TypeNetUtilisateurAvant_3_0_2::GenreUtilisateur,
                        &TypeNetUtilisateurAvant_3_0_2::NomUtilisateur,
                        &TypeNetUtilisateurAvant_3_0_2::LoginUtilisateurHexa,
                        &TypeNetUtilisateurAvant_3_0_2::MotDePasseHexa, &TypeNetUtilisateurAvant_3_0_2::IdentOrpheal>;

// The fields the older user forms share with each other; False with the error set.
template <class TNet>
bool UtilisateurCommun(TNetXiBaseUtilisateurs& AItem, const TNet& ANet, TypeUtilisateur& AArticle,
                       Ref<IErreur>& AErreur)
{
    // Fields named in ParticuliersUtilisateurAncien are left out of this copy. The kind, the login
    // and the password are set below; the name and the account are left to the caller, since the
    // forms differ on them.
    if (!ChampsDepuisNet<ParticuliersUtilisateurAncien, false>(AItem, ANet, AArticle, AErreur))
        return false;
    if (!GenreUtilisateurDepuisCardinal(ANet.GenreUtilisateur, AArticle.GenreUtilisateur)) {
        // The message shows the whole stored Cardinal as a signed number, not the low byte that
        // was tested: 0xFFFFFFFF appears as -1.
        AItem.ErreurDeserialisation(Format(NetXiBaseUtilisateurs_RS_ValeurInvalide(),
                                           {QStringLiteral("GenreUtilisateur"), int32_t(ANet.GenreUtilisateur)}),
                                    ANet.Ident, AErreur);
        return false;
    }
    if (!DepuisHexaV1<TypeLoginChiffre, TypeLoginChiffreV1>(ANet.LoginUtilisateurHexa, AArticle.LoginUtilisateur)) {
        // The message names the field only; the stored text is not repeated in it.
        AItem.ErreurDeserialisation(
            Format(NetTablesUTIAnciennes_RS_ValeurHexaInvalide(), {QStringLiteral("LoginUtilisateurHexa")}), ANet.Ident,
            AErreur);
        return false;
    }
    if (!DepuisHexaV1<TypeMotDePasseChiffre, TypeMotDePasseChiffreV1>(ANet.MotDePasseHexa, AArticle.MotDePasse)) {
        AItem.ErreurDeserialisation(
            Format(NetTablesUTIAnciennes_RS_ValeurHexaInvalide(), {QStringLiteral("MotDePasseHexa")}), ANet.Ident,
            AErreur);
        return false;
    }
    return true;
}

// Where the rights of the two oldest group forms go: the product's kind of client.
void DroitsAvant_3_0_2(const QString& AProduit, const std::vector<uint8_t>& ADroits, TypeGroupeUtilisateurs& AArticle)
{
    // One list of rights is stored without saying which client it is for, so the product that
    // wrote the file decides. A file of "Orventa" gives GCM_ZUB; another name, or an empty one,
    // gives GCM_VIESCOLAIRE.
    const TypeGenreClientMetier genre =
        EstProduitZubOuOrventa(AProduit) ? TypeGenreClientMetier::GCM_ZUB : TypeGenreClientMetier::GCM_VIESCOLAIRE;
    AArticle.Droits[genre] = ADroits;
    // Connection is opened only for the kind that received the rights; the entries of the other
    // kinds are not touched here.
    AArticle.ConnexionAutorisee[genre] = true;
}

// What the older group forms keep otherwise than the current one: the level in a Cardinal's low
// byte, the rights of one kind of client (two in the latest), the account as an ident.
using ParticuliersGroupeAncien =
    TChampsParticuliers<&TypeNetGroupeUtilisateursAvant_4_0_0::Autorisations,
                        &TypeNetGroupeUtilisateursAvant_4_0_0::Droits, &TypeNetGroupeUtilisateursAvant_4_0_0::DroitsZUB,
                        &TypeNetGroupeUtilisateursAvant_4_0_0::IdentOrpheal>;

// The part of the conversion the three older group forms share. The rights, the allowed connection
// and the account stay with the caller, so a group is not complete when this returns True.
template <class TNet>
bool GroupeCommun(TNetXiBaseUtilisateurs& AItem, const TNet& ANet, TypeGroupeUtilisateurs& AArticle,
                  Ref<IErreur>& AErreur)
{
    if (!ChampsDepuisNet<ParticuliersGroupeAncien, false>(AItem, ANet, AArticle, AErreur))
        return false;
    // Same rule as for the user's kind: only the low byte counts, so 0x0102 is tested and stored
    // as 2, while the error message shows the full value.
    const uint32_t autorisations = ANet.Autorisations & 0xFF;
    if (!EnumerationValide<TypeGenreAutorisation>(autorisations)) {
        AItem.ErreurDeserialisation(Format(NetXiBaseUtilisateurs_RS_ValeurInvalide(),
                                           {QStringLiteral("Autorisations"), int32_t(ANet.Autorisations)}),
                                    ANet.Ident, AErreur);
        return false;
    }
    AArticle.Autorisations = TypeGenreAutorisation(autorisations);
    return true;
}

} // namespace

// --- Users

void TNetUtilisateurAvant_3_0_1::ConvertirDepuisNet(const TypeNetUtilisateurAvant_3_0_1& ANet,
                                                    TypeUtilisateur& AArticle, Ref<IErreur>& AErreur)
{
    if (!UtilisateurCommun(*this, ANet, AArticle, AErreur))
        return;
    // This form has a single name field, which goes whole into Nom; nothing is split off for
    // Prenom. It has no account ident either, so no reference is resolved.
    AArticle.Nom = ANet.NomUtilisateur;
}

// Same single name as the form before it, with an account reference added.
void TNetUtilisateurAvant_3_0_2::ConvertirDepuisNet(const TypeNetUtilisateurAvant_3_0_2& ANet,
                                                    TypeUtilisateur& AArticle, Ref<IErreur>& AErreur)
{
    if (!UtilisateurCommun(*this, ANet, AArticle, AErreur))
        return;
    AArticle.Nom = ANet.NomUtilisateur;
    TBaseXiUTI* base = BaseUTI();
    // The account is resolved last and the result is not tested, since nothing follows it; a
    // failure reaches the caller through AErreur.
    ResoudreIdent(base ? base->XiOrpheal() : nullptr, ANet.IdentOrpheal, false, AArticle.NumeroOrpheal, AErreur);
}

// Civilite, Nom and Prenom have the current names here and are not in the list of special fields,
// so the common copy carries them and only the account is left to do.
void TNetUtilisateurAvant_3_0_3::ConvertirDepuisNet(const TypeNetUtilisateurAvant_3_0_3& ANet,
                                                    TypeUtilisateur& AArticle, Ref<IErreur>& AErreur)
{
    if (!UtilisateurCommun(*this, ANet, AArticle, AErreur))
        return;
    TBaseXiUTI* base = BaseUTI();
    ResoudreIdent(base ? base->XiOrpheal() : nullptr, ANet.IdentOrpheal, false, AArticle.NumeroOrpheal, AErreur);
}

// --- Groups

void TNetGroupeUtilisateursAvant_3_0_1::ConvertirDepuisNet(const TypeNetGroupeUtilisateursAvant_3_0_1& ANet,
                                                           TypeGroupeUtilisateurs& AArticle, Ref<IErreur>& AErreur)
{
    if (!GroupeCommun(*this, ANet, AArticle, AErreur))
        return;
    DroitsAvant_3_0_2(NomProduitFichier(*this), ANet.Droits, AArticle);
    // Must stay last: the adaptation works on the group itself, so the level, the rights and the
    // connection have to be in place. A group refused earlier does not get here.
    AdapterGroupeLu(*this, AArticle);
}

void TNetGroupeUtilisateursAvant_3_0_2::ConvertirDepuisNet(const TypeNetGroupeUtilisateursAvant_3_0_2& ANet,
                                                           TypeGroupeUtilisateurs& AArticle, Ref<IErreur>& AErreur)
{
    if (!GroupeCommun(*this, ANet, AArticle, AErreur))
        return;
    DroitsAvant_3_0_2(NomProduitFichier(*this), ANet.Droits, AArticle);
    TBaseXiUTI* base = BaseUTI();
    // Unlike in the user forms the result is tested, because a group whose account cannot be
    // resolved must not go on to AdapterGroupeLu.
    if (!ResoudreIdent(base ? base->XiOrpheal() : nullptr, ANet.IdentOrpheal, false, AArticle.NumeroOrpheal, AErreur))
        return;
    AdapterGroupeLu(*this, AArticle);
}

void TNetGroupeUtilisateursAvant_4_0_0::ConvertirDepuisNet(const TypeNetGroupeUtilisateursAvant_4_0_0& ANet,
                                                           TypeGroupeUtilisateurs& AArticle, Ref<IErreur>& AErreur)
{
    if (!GroupeCommun(*this, ANet, AArticle, AErreur))
        return;
    const QString produit = NomProduitFichier(*this);
    // This form has two lists of rights, and their meaning depends on the product. In an ORVENTA
    // file Droits belongs to GCM_ZUB and DroitsZUB is not used; in other files, those of ZUB
    // included, Droits belongs to GCM_VIESCOLAIRE and DroitsZUB to GCM_ZUB.
    if (produit.compare(QStringLiteral("ORVENTA"), Qt::CaseInsensitive) == 0) {
        AArticle.Droits[TypeGenreClientMetier::GCM_ZUB] = ANet.Droits;
    } else {
        AArticle.Droits[TypeGenreClientMetier::GCM_VIESCOLAIRE] = ANet.Droits;
        AArticle.Droits[TypeGenreClientMetier::GCM_ZUB] = ANet.DroitsZUB;
    }
    // The test is wider than the one above: a ZUB file fills both lists of rights but opens the
    // connection for GCM_ZUB alone, as an ORVENTA file does. Other products open GCM_VIESCOLAIRE
    // alone.
    AArticle.ConnexionAutorisee[EstProduitZubOuOrventa(produit) ? TypeGenreClientMetier::GCM_ZUB
                                                                : TypeGenreClientMetier::GCM_VIESCOLAIRE] = true;
    TBaseXiUTI* base = BaseUTI();
    if (!ResoudreIdent(base ? base->XiOrpheal() : nullptr, ANet.IdentOrpheal, false, AArticle.NumeroOrpheal, AErreur))
        return;
    AdapterGroupeLu(*this, AArticle);
}

// --- Assignments

// The data server's ident is a profile server's, translated.
using ParticuliersAffectationAncienne =
    TChampsParticuliers<&TypeNetAffectationUtilisateurAvant_4_0_0::IdentServeurDonnees,
                        &TypeNetAffectationUtilisateurAvant_4_0_0::IdentUtilisateur,
                        &TypeNetAffectationUtilisateurAvant_4_0_0::IdentGroupeUtilisateurs>;

// The references are resolved against the tables of data servers, users and groups, so those must
// be filled first. The first one that fails ends the conversion with its error.
void TNetAffectationUtilisateurAvant_4_0_0::ConvertirDepuisNet(const TypeNetAffectationUtilisateurAvant_4_0_0& ANet,
                                                               TypeAffectationUtilisateur& AArticle,
                                                               Ref<IErreur>& AErreur)
{
    if (!ChampsDepuisNet<ParticuliersAffectationAncienne, false>(*this, ANet, AArticle, AErreur))
        return;
    TDictionnaireConvertisseurs* convertisseurs = Convertisseurs();
    TBaseXiUTI* base = BaseUTI();
    // The key is tested before Translater is called. ConvertirProfils adds the translations under
    // this name, so it has to have run by now.
    if (!convertisseurs || !convertisseurs->ContainsKey(NomTranslateurProfilServeur) || !base) {
        AErreur = Ref<IErreur>(CreerRef<TErreurAbandonLectureArticle>());
        return;
    }
    // Two steps are needed, old ident to new ident, then new ident to article number. If profile 3
    // became the data server of ident 12, a stored 3 gives 12 here, and the table then gives the
    // number of the article holding 12.
    const uint32_t identServeur = convertisseurs->Translater(NomTranslateurProfilServeur, ANet.IdentServeurDonnees);
    if (!ResoudreIdent(base->XiServeurDonnees(), identServeur, true, AArticle.NumeroServeurDonnees, AErreur))
        return;
    if (!ResoudreIdent(base->XiUtilisateur(), ANet.IdentUtilisateur, true, AArticle.NumeroUtilisateur, AErreur))
        return;
    ResoudreIdent(base->XiGroupeUtilisateurs(), ANet.IdentGroupeUtilisateurs, true, AArticle.NumeroGroupeUtilisateurs,
                  AErreur);
}

// --- Profile servers

void TNetProfilServeurAvant_4_0_0::LireEnregistrement(IFormatter* AFormateur, TConteneurParametre* AConteneur)
{
    TNetXiBaseUtilisateursType::LireEnregistrement(AFormateur, AConteneur);
    // The base read has to come first, as it fills the record at FAdresseValeur. A copy is kept,
    // so the list does not depend on the container afterwards.
    FProfils.push_back(*static_cast<const TypeNetProfilServeurAvant_4_0_0*>(AConteneur->FAdresseValeur));
}

void TNetProfilServeurAvant_4_0_0::ConvertirDepuisNet(const TypeNetProfilServeurAvant_4_0_0& ANet,
                                                      TypeServeurDonnees& AArticle, Ref<IErreur>&)
{
    // A profile has one name, used for both the system name and the published one. Its ident,
    // BaseAssociee, AdresseHote, Iconifier and DemarrerEnService are not carried over.
    AArticle.NomSysteme = ANet.Nom;
    AArticle.NomPublie = ANet.Nom;
    AArticle.ParametresPublication.PortTcpEcoute = ANet.PortTcpEcoute;
    AArticle.ParametresPublication.NomMachineLocal = ANet.PosteHote;
}

void TNetProfilServeurAvant_4_0_0::ConvertirProfils()
{
    // The list is taken out before the work and then cleared, because a moved-from vector has no
    // specified content; a second call finds nothing and creates no duplicate servers.
    std::vector<TypeNetProfilServeurAvant_4_0_0> profils = std::move(FProfils);
    FProfils.clear();
    TBaseXiUTI* base = BaseUTI();
    TXiServeurDonnees* serveurs = base ? base->XiServeurDonnees() : nullptr;
    if (!serveurs)
        return;
    for (const TypeNetProfilServeurAvant_4_0_0& profil : profils) {
        TypeServeurDonnees serveur;
        // The conversion sets four fields only, so the others must receive their starting values
        // first.
        serveurs->InitialiserEnregistrement(serveur);
        Ref<IErreur> erreur;
        ConvertirDepuisNet(profil, serveur, erreur);
        // Profiles have no GUID. One is drawn, and drawn again as long as a server of the table
        // already has it.
        do
            serveur.GUID = TKXFactoryGUID::CreateGUID();
        while (serveurs->NumeroParGUID(serveur.GUID) != 0);
        try {
            const uint32_t numero = serveurs->CreerArticle(&serveur);
            // No article was made, so no translation is added for this profile and the loop goes
            // on to the next.
            if (numero == 0)
                continue;
            // The pair holds idents, not article numbers: profile 3 stored as article 5 with ident
            // 12 adds 3 to 12. Without a dictionary the data server is still created, but no pair
            // is recorded.
            if (TDictionnaireConvertisseurs* convertisseurs = Convertisseurs())
                convertisseurs->AjouterTranslation(NomTranslateurProfilServeur, profil.Ident,
                                                   serveurs->IdentParNumero(numero));
        } catch (const Exception&) {
            // A profile whose data server is refused (its name is another server's) is dropped,
            // as the older program did: its assignments are dropped with it.
            TTraceSimple::TracerExceptionIgnoree(
                NomTraceBaseXi, QStringLiteral("ProfilServeur %1 %2").arg(profil.Ident).arg(profil.Nom));
        }
    }
}

} // namespace orv
