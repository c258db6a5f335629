#pragma once
// The table items of the user base's file in their current stored forms. References are stored
// as idents; a required reference refuses 0 and an ident that matches no article.

#include "userbase/BaseXiUTI.h"
#include "userbase/NetTable_Orpheal.h"
#include "userbase/NetXiBaseUtilisateurs.h"
#include "userbase/TableUTI_Utilisateur.h"

#include <unordered_map>
#include <vector>

namespace orv {

struct TypeNetServeurDonnees
{
    uint32_t Ident = 0;
    QString GUID;
    QString NomSysteme;
    QString NomPublie;
    QString FichierBase;
    TypeParametresPublication ParametresPublication;

    bool operator==(const TypeNetServeurDonnees&) const = default;
};
ORV_DECRIRE_ENREGISTREMENT(TypeNetServeurDonnees,
                           (Ident, GUID, NomSysteme, NomPublie, FichierBase, ParametresPublication))

struct TypeNetServeurSecondaire
{
    uint32_t Ident = 0;
    QString GUID;
    QString NomPublie;
    TypeGenreServeurSecondaire Genre = TypeGenreServeurSecondaire::GSS_ServeurHttp;
    uint32_t IdentServeurDonnees = 0;
    TypeParametresPublication ParametresPublication;

    bool operator==(const TypeNetServeurSecondaire&) const = default;
};
ORV_DECRIRE_ENREGISTREMENT(TypeNetServeurSecondaire,
                           (Ident, GUID, NomPublie, Genre, IdentServeurDonnees, ParametresPublication))

struct TypeNetUtilisateur
{
    uint32_t Ident = 0;
    TypeGenreUtilisateur GenreUtilisateur = TypeGenreUtilisateur::GU_SuperUtilisateur;
    QString Civilite;
    QString Nom;
    QString Prenom;
    TypeNetValeurChiffree LoginUtilisateur;
    TypeNetValeurChiffree MotDePasse;
    bool MDPModifiable = false;
    bool AdminPotentiel = false;
    QString Email;
    QString NumTelephoneFixe;
    QString NumTelephonePortable;
    QString IdentifiantLDAP;
    QString IdentifiantCAS;
    uint32_t IdentOrpheal = 0;

    bool operator==(const TypeNetUtilisateur&) const = default;
};
ORV_DECRIRE_ENREGISTREMENT(TypeNetUtilisateur, (Ident, GenreUtilisateur, Civilite, Nom, Prenom, LoginUtilisateur,
                                                MotDePasse, MDPModifiable, AdminPotentiel, Email, NumTelephoneFixe,
                                                NumTelephonePortable, IdentifiantLDAP, IdentifiantCAS, IdentOrpheal))

struct TypeNetGroupeUtilisateurs
{
    uint32_t Ident = 0;
    QString Nom;
    uint32_t Autorisations = 0;
    TypeConnexionAutoriseeGenreClientMetier ConnexionAutorisee;
    TypeDroitsGenreClientMetier Droits;
    bool DeconnexionAuto = false;
    uint32_t DelaiDeconnexion = 0;
    uint32_t IdentOrpheal = 0;

    bool operator==(const TypeNetGroupeUtilisateurs&) const = default;
};
ORV_DECRIRE_ENREGISTREMENT(TypeNetGroupeUtilisateurs, (Ident, Nom, Autorisations, ConnexionAutorisee, Droits,
                                                       DeconnexionAuto, DelaiDeconnexion, IdentOrpheal))

struct TypeNetAffectationUtilisateur
{
    uint32_t Ident = 0;
    uint32_t IdentServeurDonnees = 0;
    uint32_t IdentUtilisateur = 0;
    uint32_t IdentGroupeUtilisateurs = 0;

    bool operator==(const TypeNetAffectationUtilisateur&) const = default;
};
ORV_DECRIRE_ENREGISTREMENT(TypeNetAffectationUtilisateur,
                           (Ident, IdentServeurDonnees, IdentUtilisateur, IdentGroupeUtilisateurs))

class TNetOrphealUTI : public TNetXiBaseUtilisateursType<TypeOrpheal, TypeNetOrpheal>
{
    ORV_CLASSE(TNetOrphealUTI, TNetXiBaseUtilisateurs)
public:
    using TNetXiBaseUtilisateursType::ConvertirVersNet;
    using TNetXiBaseUtilisateursType::TNetXiBaseUtilisateursType;
    void ConvertirDepuisNet(const TypeNetOrpheal& ANet, TypeOrpheal& AArticle, Ref<IErreur>& AErreur) override;
    void ConvertirVersNet(const TypeOrpheal& AArticle, TypeNetOrpheal& ANet, uint32_t ANumeroArticle,
                          Ref<IErreur>& AErreur) override;
};

// The state block adds (ident, state) per data server.
class TNetServeurDonnees : public TNetXiBaseUtilisateursType<TypeServeurDonnees, TypeNetServeurDonnees>
{
    ORV_CLASSE(TNetServeurDonnees, TNetXiBaseUtilisateurs)
public:
    using TNetXiBaseUtilisateursType::ConvertirVersNet;
    using TNetXiBaseUtilisateursType::TNetXiBaseUtilisateursType;
    void ConvertirDepuisNet(const TypeNetServeurDonnees& ANet, TypeServeurDonnees& AArticle,
                            Ref<IErreur>& AErreur) override;
    void ConvertirVersNet(const TypeServeurDonnees& AArticle, TypeNetServeurDonnees& ANet, uint32_t ANumeroArticle,
                          Ref<IErreur>& AErreur) override;
    void EcrireEtats(IFormatter* AFormateur) override;
    void LireEtats(IFormatter* AFormateur) override;
    // The profile servers of an older file wait for the data servers the file holds, so that
    // the data servers made from them take the idents that follow.
    void AvantLecture(Ref<IErreur>& AErreur) override { TNetXiTrans::AvantLecture(AErreur); }
    void ApresLecture(Ref<IErreur>& AErreur) override;
};

class TNetServeurSecondaire : public TNetXiBaseUtilisateursType<TypeServeurSecondaire, TypeNetServeurSecondaire>
{
    ORV_CLASSE(TNetServeurSecondaire, TNetXiBaseUtilisateurs)
public:
    using TNetXiBaseUtilisateursType::ConvertirVersNet;
    using TNetXiBaseUtilisateursType::TNetXiBaseUtilisateursType;
    void ConvertirDepuisNet(const TypeNetServeurSecondaire& ANet, TypeServeurSecondaire& AArticle,
                            Ref<IErreur>& AErreur) override;
    void ConvertirVersNet(const TypeServeurSecondaire& AArticle, TypeNetServeurSecondaire& ANet,
                          uint32_t ANumeroArticle, Ref<IErreur>& AErreur) override;
    void EcrireEtats(IFormatter* AFormateur) override;
    void LireEtats(IFormatter* AFormateur) override;
};

class TNetUtilisateur : public TNetXiBaseUtilisateursType<TypeUtilisateur, TypeNetUtilisateur>
{
    ORV_CLASSE(TNetUtilisateur, TNetXiBaseUtilisateurs)
public:
    using TNetXiBaseUtilisateursType::ConvertirVersNet;
    using TNetXiBaseUtilisateursType::TNetXiBaseUtilisateursType;
    void ConvertirDepuisNet(const TypeNetUtilisateur& ANet, TypeUtilisateur& AArticle, Ref<IErreur>& AErreur) override;
    void ConvertirVersNet(const TypeUtilisateur& AArticle, TypeNetUtilisateur& ANet, uint32_t ANumeroArticle,
                          Ref<IErreur>& AErreur) override;
    // The largest table of a base: its stored form read without the generic serialiser.
    bool LireEnregistrementDirect(IFormatter* AFormateur, void* AEnregistrementNet) override;
    // The login and the password a new record ciphers from the empty text are both stored
    // fields: a stored user overwrites them, or is left out, so a load ciphers nothing for them.
    void InitialiserPourLecture(void* AEnregistrement) override;
    bool CleTriLoginAttendue() override;
    // A large table's records are read ahead on another thread, each with its texts apart.
    bool LectureEnAvancePossible() const override { return true; }
    void PreparerLectureEnAvance(const std::vector<void*>& AEnregistrements) override;
    void TerminerLectureEnAvance() noexcept override;

private:
    // The texts the direct read placed for the record at ANet: its own while records are read
    // ahead, else those of the record read last.
    TTextesStockesLus& TextesLus(const void* ANet);
    // The texts of the record the direct read read last (LuDirectement).
    TTextesStockesLus FTextesLus;
    // While records are read ahead: each record's own, set before the other thread starts and
    // unchanged until it is joined (both threads look them up).
    std::unordered_map<const void*, TTextesStockesLus> FTextesLusEnAvance;
};

class TNetGroupeUtilisateurs : public TNetXiBaseUtilisateursType<TypeGroupeUtilisateurs, TypeNetGroupeUtilisateurs>
{
    ORV_CLASSE(TNetGroupeUtilisateurs, TNetXiBaseUtilisateurs)
public:
    using TNetXiBaseUtilisateursType::ConvertirVersNet;
    using TNetXiBaseUtilisateursType::TNetXiBaseUtilisateursType;
    void ConvertirDepuisNet(const TypeNetGroupeUtilisateurs& ANet, TypeGroupeUtilisateurs& AArticle,
                            Ref<IErreur>& AErreur) override;
    void ConvertirVersNet(const TypeGroupeUtilisateurs& AArticle, TypeNetGroupeUtilisateurs& ANet,
                          uint32_t ANumeroArticle, Ref<IErreur>& AErreur) override;
};

class TNetAffectationUtilisateur
    : public TNetXiBaseUtilisateursType<TypeAffectationUtilisateur, TypeNetAffectationUtilisateur>
{
    ORV_CLASSE(TNetAffectationUtilisateur, TNetXiBaseUtilisateurs)
public:
    using TNetXiBaseUtilisateursType::ConvertirVersNet;
    using TNetXiBaseUtilisateursType::TNetXiBaseUtilisateursType;
    void ConvertirDepuisNet(const TypeNetAffectationUtilisateur& ANet, TypeAffectationUtilisateur& AArticle,
                            Ref<IErreur>& AErreur) override;
    void ConvertirVersNet(const TypeAffectationUtilisateur& AArticle, TypeNetAffectationUtilisateur& ANet,
                          uint32_t ANumeroArticle, Ref<IErreur>& AErreur) override;
    // As many as the users: read without the generic serialiser too, and ahead on another
    // thread (the reader keeps nothing beside the record).
    bool LireEnregistrementDirect(IFormatter* AFormateur, void* AEnregistrementNet) override;
    bool LectureEnAvancePossible() const override { return true; }
};

// What every group read goes through, whatever its stored form: the administrators group, and
// any other group read from a file older than the program, handed to the interventions.
void AdapterGroupeLu(TNetXiBaseUtilisateurs& AItem, TypeGroupeUtilisateurs& AGroupe);

} // namespace orv
