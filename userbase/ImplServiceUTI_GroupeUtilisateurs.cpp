/*
 * Creates, changes and deletes the user groups of the base, sending a notice for what it writes.
 * The single-field changes share one path: the public method checks the right and its arguments,
 * then Modifier rereads the article, applies the method's lambda and writes the whole record back.
 * Creation builds a fresh record instead, and deletion removes the group's assignments along with
 * it inside a transaction. The free checking functions stand outside the class because the import
 * of a received base applies them to the groups it writes directly.
 */
#include "userbase/ImplServiceUTI_GroupeUtilisateurs.h"

#include "platform/text/Format.h"
#include "userbase/GlobalesNotificationBaseUtilisateurs.h"
#include "userbase/ImplServiceUTI_AffectationUtilisateur.h"

namespace orv {

// 32 bytes pass and 33 raise. The count arrives as 64 bits and is capped only for the message:
// 3000000000 is reported as 2147483647 rather than wrapping to a negative number.
void VerifierNombreOctetsDroits(int64_t ANombre)
{
    // Longer arrays would not fit the stored rights set, and every peer reads only its 32 bytes.
    if (ANombre > TailleMaxDroitsGroupe)
        throw Exception(Format(ImplServiceUTI_GroupeUtilisateurs_RS_DroitsTropLongs_D(),
                               {int32_t(std::min<int64_t>(ANombre, INT32_MAX)), TailleMaxDroitsGroupe}));
}

// Stops at the first client kind whose array is too long; an empty array passes.
void VerifierNombresOctetsDroits(const TypeDroitsGenreClientMetier& ADroits)
{
    for (const std::vector<uint8_t>& droits : ADroits)
        VerifierNombreOctetsDroits(int64_t(droits.size()));
}

// Zero passes. The import hands over its unsigned stored value cast to int32_t, so 4294967295
// arrives here as -1 and is refused.
void VerifierDelaiDeconnexion(int32_t ADelai)
{
    // Stored unsigned: a negative delay would come back as some hundred years.
    if (ADelai < 0)
        throw Exception(Format(ImplServiceUTI_GroupeUtilisateurs_RS_DelaiNegatif_D(), {ADelai}));
}

void TServiceGroupeUtilisateurs::DeclarerProxies()
{
    DeclarerProxyService(
        TypeInfo<Ref<IServiceGroupeUtilisateurs>>(),
        {
            {"Creer", "ANumeroCree", XiGroupeUtilisateurs()},
            {"ModifierAutorisation", "ANumeroGroupeUtilisateurs", XiGroupeUtilisateurs()},
            {"ModifierNom", "ANumeroGroupeUtilisateurs", XiGroupeUtilisateurs()},
            {"ModifierDroits", "ANumeroGroupeUtilisateurs", XiGroupeUtilisateurs()},
            {"ModifierConnexionAutorisee", "ANumeroGroupeUtilisateurs", XiGroupeUtilisateurs()},
            {"ModifierOptionsDeconnexionAutomatique", "ANumeroGroupeUtilisateurs", XiGroupeUtilisateurs()},
            {"Supprimer", "ANumeroGroupeUtilisateurs", XiGroupeUtilisateurs()},
        });
    // Each body refuses these texts past their bounds right after its rights: the reading
    // stands in for a longer one rather than decode it.
    DeclarerBornesTextes(InfoService().get(), {
                                                  {"Creer", "ANom", champs_uti::NomGroupe.LongueurMax},
                                                  {"ModifierNom", "ANom", champs_uti::NomGroupe.LongueurMax},
                                              });
    // The rights bytes likewise, by their count as it is read.
    DeclarerControlesNombresElements(InfoService().get(), {
                                                              {"Creer", "ADroits", &VerifierNombreOctetsDroits},
                                                              {"ModifierDroits", "ADroits", &VerifierNombreOctetsDroits},
                                                          });
}

// Checks nothing itself: callers must have verified the right and the new value before coming
// here. AChanger works on a local copy, so if it raises nothing is written, and it must leave
// Ident alone because the notice is sent under it.
template <class F>
void TServiceGroupeUtilisateurs::Modifier(uint32_t ANumeroGroupeUtilisateurs, F AChanger)
{
    TypeGroupeUtilisateurs groupe;
    XiGroupeUtilisateurs()->GetArticle(ANumeroGroupeUtilisateurs, groupe);
    AChanger(groupe);
    XiGroupeUtilisateurs()->ModifierArticle(ANumeroGroupeUtilisateurs, &groupe);
    NotifierChangementGroupesUtilisateurs(TypeGenreModifBU::GM_Modification, groupe.Ident, XiGroupeUtilisateurs());
}

void TServiceGroupeUtilisateurs::Creer(TypeGenreAutorisation AAutorisation, const QString& ANom,
                                       const TypeConnexionAutoriseeGenreClientMetier& AConnexionAutorisee,
                                       const TypeDroitsGenreClientMetier& ADroits, uint32_t& ANumeroCree)
{
    // Cleared before any check, so a refused creation leaves 0 and not the caller's old value.
    ANumeroCree = 0;
    VerifierDroitEcriture();
    // First, as the protocol refuses them while it reads them, before the name is seen.
    VerifierNombresOctetsDroits(ADroits);
    VerifierLongueurTexte(ANom, champs_uti::NomGroupe);
    if (AAutorisation == TypeGenreAutorisation::GA_Admin) {
        // The index search needs only the level filled in; a result of 0 means that no
        // administrators group exists yet.
        TypeGroupeUtilisateurs cle;
        cle.Autorisations = TypeGenreAutorisation::GA_Admin;
        if (XiGroupeUtilisateurs()->IndexAutorisations()->Chercher(cle) != 0)
            throw Exception(ImplServiceUTI_GroupeUtilisateurs_RS_AdminExistant());
    }
    TypeGroupeUtilisateurs groupe;
    // Comes before the caller's four values are laid over the record. Fields that Creer has no
    // parameter for, such as the disconnection delay, keep what this call leaves in them.
    XiGroupeUtilisateurs()->InitialiserEnregistrement(groupe);
    groupe.Autorisations = AAutorisation;
    groupe.Nom = ANom;
    groupe.ConnexionAutorisee = AConnexionAutorisee;
    groupe.Droits = ADroits;
    const uint32_t numero = XiGroupeUtilisateurs()->CreerArticle(&groupe);
    ANumeroCree = numero;
    // Read back to get the Ident of the stored article for the notice. If the read finds nothing
    // the notice is skipped, yet the caller still receives the number.
    TypeGroupeUtilisateurs cree;
    if (XiGroupeUtilisateurs()->TryGetArticle(numero, cree))
        NotifierChangementGroupesUtilisateurs(TypeGenreModifBU::GM_Creation, cree.Ident, XiGroupeUtilisateurs());
}

void TServiceGroupeUtilisateurs::ModifierAutorisation(uint32_t ANumeroGroupeUtilisateurs,
                                                      TypeGenreAutorisation AAutorisation)
{
    VerifierDroitEcriture();
    Modifier(ANumeroGroupeUtilisateurs, [&](TypeGroupeUtilisateurs& G) { G.Autorisations = AAutorisation; });
}

void TServiceGroupeUtilisateurs::ModifierNom(uint32_t ANumeroGroupeUtilisateurs, const QString& ANom)
{
    VerifierDroitEcriture();
    VerifierLongueurTexte(ANom, champs_uti::NomGroupe);
    // Of the five changes that go through Modifier, only the name is subject to this control; the
    // others apply to built-in groups too.
    ControlerModification(XiGroupeUtilisateurs(), ANumeroGroupeUtilisateurs);
    Modifier(ANumeroGroupeUtilisateurs, [&](TypeGroupeUtilisateurs& G) { G.Nom = ANom; });
}

void TServiceGroupeUtilisateurs::ModifierDroits(uint32_t ANumeroGroupeUtilisateurs,
                                                TypeGenreClientMetier AGenreClientMetier,
                                                const std::vector<uint8_t>& ADroits)
{
    VerifierDroitEcriture();
    VerifierNombreOctetsDroits(int64_t(ADroits.size()));
    // Replaces the whole array of this one client kind, with no merging of bits; the other kinds
    // keep theirs.
    Modifier(ANumeroGroupeUtilisateurs, [&](TypeGroupeUtilisateurs& G) { G.Droits[AGenreClientMetier] = ADroits; });
}

void TServiceGroupeUtilisateurs::ModifierConnexionAutorisee(uint32_t ANumeroGroupeUtilisateurs,
                                                            TypeGenreClientMetier AGenreClientMetier, bool AAutorise)
{
    VerifierDroitEcriture();
    Modifier(ANumeroGroupeUtilisateurs,
             [&](TypeGroupeUtilisateurs& G) { G.ConnexionAutorisee[AGenreClientMetier] = AAutorise; });
}

void TServiceGroupeUtilisateurs::ModifierOptionsDeconnexionAutomatique(uint32_t ANumeroGroupeUtilisateurs, bool AActive,
                                                                       int32_t ADelai)
{
    VerifierDroitEcriture();
    VerifierDelaiDeconnexion(ADelai);
    // Both options go in one write and one notice. The cast to unsigned keeps the value, since
    // negative delays were refused above, whatever AActive says.
    Modifier(ANumeroGroupeUtilisateurs, [&](TypeGroupeUtilisateurs& G) {
        G.DeconnexionAuto = AActive;
        G.DelaiDeconnexion = uint32_t(ADelai);
    });
}

void TServiceGroupeUtilisateurs::Supprimer(uint32_t ANumeroGroupeUtilisateurs)
{
    VerifierDroitEcriture();
    // Placed before the transaction is opened, so a refusal here has nothing to undo.
    ControlerSuppression(XiGroupeUtilisateurs(), ANumeroGroupeUtilisateurs);
    const Ref<ITransactionBase> transaction = CreerTransaction(false);
    try {
        // Read while the article still exists: the notice below needs its Ident after the
        // deletion.
        TypeGroupeUtilisateurs groupe;
        XiGroupeUtilisateurs()->GetArticle(ANumeroGroupeUtilisateurs, groupe);
        TCardinalDynArray affectations;
        XiAffectationUtilisateur()->ListeParGroupe(ANumeroGroupeUtilisateurs, affectations);
        // The assignments go before the group, so that none is left naming a group already
        // deleted.
        SupprimerAffectationsEnCascade(ListeProxies(), affectations);
        XiGroupeUtilisateurs()->SupprimerArticle(ANumeroGroupeUtilisateurs);
        // Still inside the try block: if the notice raises, the deletions are cancelled with it.
        NotifierChangementGroupesUtilisateurs(TypeGenreModifBU::GM_Suppression, groupe.Ident, XiGroupeUtilisateurs());
    } catch (...) {
        // Cancels the assignments already removed as well as the group, then passes the original
        // exception on to the caller.
        transaction->Annuler();
        throw;
    }
    transaction->Valider();
}

} // namespace orv
