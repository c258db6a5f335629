/*
 * Describes the older records field by field and gives each form an item class that converts it to
 * the current article type. The description after each record names its fields for the stored
 * serialiser, so a record and its list have to change together. User, group and assignment items
 * convert each record as it comes. The profile item only collects its records during reading, and
 * ConvertirProfils must then run before assignments are converted, because it fills the translator
 * they look up.
 */
#pragma once
// The stored forms of older user-base files, read and brought up to date, never written. Each
// is the form of the files earlier than the version in its name and not earlier than the form
// before it.
//
// Files earlier than 4 had profile servers where data servers now are: each becomes a new data
// server, and the translator "ProfilServeurEnServeurDonnees" turns the old idents of the
// assignments into the new data servers'. The profiles are converted once the data servers of
// the file are read, so that the new data servers take idents after theirs.

#include "userbase/NetTablesUTI.h"

namespace orv {

// The parameter is the name of the field, such as LoginUtilisateurHexa. It serves both for a text
// of the wrong size or with bad digits and for a value that cannot be deciphered.
ORV_RESOURCESTRING(NetTablesUTIAnciennes_RS_ValeurHexaInvalide, u"Valeur héxadécimale invalide du champ %s")

inline const QString NomTranslateurProfilServeur = QStringLiteral("ProfilServeurEnServeurDonnees");

// The oldest user form: one name field, no telephone numbers, no CAS identifier and no account.
struct TypeNetUtilisateurAvant_3_0_1
{
    uint32_t Ident = 0;
    // Stored on 32 bits, but only the low byte is read as the kind.
    uint32_t GenreUtilisateur = 0;
    QString NomUtilisateur;
    // Hexadecimal text, two characters for each byte of the old ciphered form; another length
    // makes the whole user refused. The password below follows the same rule.
    QString LoginUtilisateurHexa;
    QString MotDePasseHexa;
    bool MDPModifiable = false;
    bool AdminPotentiel = false;
    QString Email;
    QString IdentifiantLDAP;

    bool operator==(const TypeNetUtilisateurAvant_3_0_1&) const = default;
};
// Lists the fields in the order of their declaration. The field names also matter to the
// conversion, which sets some of them apart as special.
ORV_DECRIRE_ENREGISTREMENT(TypeNetUtilisateurAvant_3_0_1,
                           (Ident, GenreUtilisateur, NomUtilisateur, LoginUtilisateurHexa, MotDePasseHexa,
                            MDPModifiable, AdminPotentiel, Email, IdentifiantLDAP))

// The stored serialiser walks a record's own fields: each form lists all of its fields.
struct TypeNetUtilisateurAvant_3_0_2
{
    uint32_t Ident = 0;
    uint32_t GenreUtilisateur = 0;
    QString NomUtilisateur;
    QString LoginUtilisateurHexa;
    QString MotDePasseHexa;
    bool MDPModifiable = false;
    bool AdminPotentiel = false;
    QString Email;
    QString IdentifiantLDAP;
    // The one field this form adds to the one before: the ident of the account, resolved to an
    // article number during conversion.
    uint32_t IdentOrpheal = 0;

    bool operator==(const TypeNetUtilisateurAvant_3_0_2&) const = default;
};
ORV_DECRIRE_ENREGISTREMENT(TypeNetUtilisateurAvant_3_0_2,
                           (Ident, GenreUtilisateur, NomUtilisateur, LoginUtilisateurHexa, MotDePasseHexa,
                            MDPModifiable, AdminPotentiel, Email, IdentifiantLDAP, IdentOrpheal))

struct TypeNetUtilisateurAvant_3_0_3
{
    uint32_t Ident = 0;
    uint32_t GenreUtilisateur = 0;
    // Title, name and first name take the place of NomUtilisateur and have the names of the
    // current form, so they are copied without code of their own.
    QString Civilite;
    QString Nom;
    QString Prenom;
    // Still hexadecimal text here; the current form stores a TypeNetValeurChiffree instead.
    QString LoginUtilisateurHexa;
    QString MotDePasseHexa;
    bool MDPModifiable = false;
    bool AdminPotentiel = false;
    QString Email;
    QString NumTelephoneFixe;
    QString NumTelephonePortable;
    QString IdentifiantLDAP;
    QString IdentifiantCAS;
    uint32_t IdentOrpheal = 0;

    bool operator==(const TypeNetUtilisateurAvant_3_0_3&) const = default;
};
ORV_DECRIRE_ENREGISTREMENT(TypeNetUtilisateurAvant_3_0_3,
                           (Ident, GenreUtilisateur, Civilite, Nom, Prenom, LoginUtilisateurHexa, MotDePasseHexa,
                            MDPModifiable, AdminPotentiel, Email, NumTelephoneFixe, NumTelephonePortable,
                            IdentifiantLDAP, IdentifiantCAS, IdentOrpheal))

struct TypeNetGroupeUtilisateursAvant_3_0_1
{
    // The group's own ident, also given in the error when its level is refused.
    uint32_t Ident = 0;
    QString Nom;
    // Only the low byte is read as the level; a byte outside the enumeration refuses the group.
    uint32_t Autorisations = 0;
    // Rights of a single kind of client, which the record does not name: the conversion deduces it
    // from the product that wrote the file.
    std::vector<uint8_t> Droits;
    bool DeconnexionAuto = false;
    uint32_t DelaiDeconnexion = 0;

    bool operator==(const TypeNetGroupeUtilisateursAvant_3_0_1&) const = default;
};
ORV_DECRIRE_ENREGISTREMENT(TypeNetGroupeUtilisateursAvant_3_0_1,
                           (Ident, Nom, Autorisations, Droits, DeconnexionAuto, DelaiDeconnexion))

struct TypeNetGroupeUtilisateursAvant_3_0_2
{
    uint32_t Ident = 0;
    QString Nom;
    uint32_t Autorisations = 0;
    std::vector<uint8_t> Droits;
    bool DeconnexionAuto = false;
    uint32_t DelaiDeconnexion = 0;
    // The one field added to the form before. If it cannot be resolved, the group is not adapted
    // and the error is returned.
    uint32_t IdentOrpheal = 0;

    bool operator==(const TypeNetGroupeUtilisateursAvant_3_0_2&) const = default;
};
ORV_DECRIRE_ENREGISTREMENT(TypeNetGroupeUtilisateursAvant_3_0_2,
                           (Ident, Nom, Autorisations, Droits, DeconnexionAuto, DelaiDeconnexion, IdentOrpheal))

struct TypeNetGroupeUtilisateursAvant_4_0_0
{
    uint32_t Ident = 0;
    QString Nom;
    uint32_t Autorisations = 0;
    // For GCM_ZUB in a file of ORVENTA, for GCM_VIESCOLAIRE in the others.
    std::vector<uint8_t> Droits;
    bool DeconnexionAuto = false;
    uint32_t DelaiDeconnexion = 0;
    uint32_t IdentOrpheal = 0;
    // Second list of rights, declared after the account ident and not beside Droits. It is read
    // from every file of this form but used only when the product is not ORVENTA.
    std::vector<uint8_t> DroitsZUB;

    bool operator==(const TypeNetGroupeUtilisateursAvant_4_0_0&) const = default;
};
ORV_DECRIRE_ENREGISTREMENT(TypeNetGroupeUtilisateursAvant_4_0_0, (Ident, Nom, Autorisations, Droits, DeconnexionAuto,
                                                                  DelaiDeconnexion, IdentOrpheal, DroitsZUB))

using TypeNetAffectationUtilisateurAvant_4_0_0 = TypeNetAffectationUtilisateur;

// A profile server as stored. Only the name, the port and the host go into the new data server;
// the other fields are still described so that the whole record is read.
struct TypeNetProfilServeurAvant_4_0_0
{
    // The old ident, which assignments refer to. It is not given to the new data server and serves
    // as the source side of the translation.
    uint32_t Ident = 0;
    QString Nom;
    // Text, as in the current publication parameters, so it is copied without a numeric check.
    QString PortTcpEcoute;
    QString BaseAssociee;
    // Becomes NomMachineLocal of the publication parameters; AdresseHote is not used in its place
    // when this is empty.
    QString PosteHote;
    uint32_t AdresseHote = 0;
    bool Iconifier = false;
    bool DemarrerEnService = false;

    bool operator==(const TypeNetProfilServeurAvant_4_0_0&) const = default;
};
ORV_DECRIRE_ENREGISTREMENT(TypeNetProfilServeurAvant_4_0_0, (Ident, Nom, PortTcpEcoute, BaseAssociee, PosteHote,
                                                             AdresseHote, Iconifier, DemarrerEnService))

class TNetUtilisateurAvant_3_0_1 : public TNetXiBaseUtilisateursType<TypeUtilisateur, TypeNetUtilisateurAvant_3_0_1>
{
    ORV_CLASSE(TNetUtilisateurAvant_3_0_1, TNetXiBaseUtilisateurs)
public:
    using TNetXiBaseUtilisateursType::TNetXiBaseUtilisateursType;
    // Sets AErreur when the kind, the login or the password is refused; the article may then be
    // partly filled.
    void ConvertirDepuisNet(const TypeNetUtilisateurAvant_3_0_1& ANet, TypeUtilisateur& AArticle,
                            Ref<IErreur>& AErreur) override;
};

// Converts users with a single name and an account. The account table is looked up in the base, so
// accounts have to be read before users.
class TNetUtilisateurAvant_3_0_2 : public TNetXiBaseUtilisateursType<TypeUtilisateur, TypeNetUtilisateurAvant_3_0_2>
{
    ORV_CLASSE(TNetUtilisateurAvant_3_0_2, TNetXiBaseUtilisateurs)
public:
    using TNetXiBaseUtilisateursType::TNetXiBaseUtilisateursType;
    void ConvertirDepuisNet(const TypeNetUtilisateurAvant_3_0_2& ANet, TypeUtilisateur& AArticle,
                            Ref<IErreur>& AErreur) override;
};

// Converts the last user form before the current one. Unlike TNetUtilisateur it declares no direct
// read and no reading ahead.
class TNetUtilisateurAvant_3_0_3 : public TNetXiBaseUtilisateursType<TypeUtilisateur, TypeNetUtilisateurAvant_3_0_3>
{
    ORV_CLASSE(TNetUtilisateurAvant_3_0_3, TNetXiBaseUtilisateurs)
public:
    using TNetXiBaseUtilisateursType::TNetXiBaseUtilisateursType;
    void ConvertirDepuisNet(const TypeNetUtilisateurAvant_3_0_3& ANet, TypeUtilisateur& AArticle,
                            Ref<IErreur>& AErreur) override;
};

class TNetGroupeUtilisateursAvant_3_0_1
    : public TNetXiBaseUtilisateursType<TypeGroupeUtilisateurs, TypeNetGroupeUtilisateursAvant_3_0_1>
{
    ORV_CLASSE(TNetGroupeUtilisateursAvant_3_0_1, TNetXiBaseUtilisateurs)
public:
    using TNetXiBaseUtilisateursType::TNetXiBaseUtilisateursType;
    // Places the single list of rights by product, then hands the group to AdapterGroupeLu.
    void ConvertirDepuisNet(const TypeNetGroupeUtilisateursAvant_3_0_1& ANet, TypeGroupeUtilisateurs& AArticle,
                            Ref<IErreur>& AErreur) override;
};

class TNetGroupeUtilisateursAvant_3_0_2
    : public TNetXiBaseUtilisateursType<TypeGroupeUtilisateurs, TypeNetGroupeUtilisateursAvant_3_0_2>
{
    ORV_CLASSE(TNetGroupeUtilisateursAvant_3_0_2, TNetXiBaseUtilisateurs)
public:
    using TNetXiBaseUtilisateursType::TNetXiBaseUtilisateursType;
    // Does the same as the form before, with the account resolved between the rights and the
    // adaptation.
    void ConvertirDepuisNet(const TypeNetGroupeUtilisateursAvant_3_0_2& ANet, TypeGroupeUtilisateurs& AArticle,
                            Ref<IErreur>& AErreur) override;
};

class TNetGroupeUtilisateursAvant_4_0_0
    : public TNetXiBaseUtilisateursType<TypeGroupeUtilisateurs, TypeNetGroupeUtilisateursAvant_4_0_0>
{
    ORV_CLASSE(TNetGroupeUtilisateursAvant_4_0_0, TNetXiBaseUtilisateurs)
public:
    using TNetXiBaseUtilisateursType::TNetXiBaseUtilisateursType;
    // Shares out two lists of rights and opens one kind of connection, by two different tests on
    // the product: a ZUB file and an ORVENTA file are not treated alike.
    void ConvertirDepuisNet(const TypeNetGroupeUtilisateursAvant_4_0_0& ANet, TypeGroupeUtilisateurs& AArticle,
                            Ref<IErreur>& AErreur) override;
};

// Without the translator (a base read from a stream) the article is abandoned.
class TNetAffectationUtilisateurAvant_4_0_0
    : public TNetXiBaseUtilisateursType<TypeAffectationUtilisateur, TypeNetAffectationUtilisateurAvant_4_0_0>
{
    ORV_CLASSE(TNetAffectationUtilisateurAvant_4_0_0, TNetXiBaseUtilisateurs)
public:
    using TNetXiBaseUtilisateursType::TNetXiBaseUtilisateursType;
    // Translates the server's ident before resolving it, then resolves the user and the group
    // directly, since their idents did not change.
    void ConvertirDepuisNet(const TypeNetAffectationUtilisateurAvant_4_0_0& ANet, TypeAffectationUtilisateur& AArticle,
                            Ref<IErreur>& AErreur) override;
};

// An item without a table: its records are kept as they are read, and become data servers when
// ConvertirProfils runs.
class TNetProfilServeurAvant_4_0_0
    : public TNetXiBaseUtilisateursType<TypeServeurDonnees, TypeNetProfilServeurAvant_4_0_0>
{
    ORV_CLASSE(TNetProfilServeurAvant_4_0_0, TNetXiBaseUtilisateurs)
public:
    using TNetXiBaseUtilisateursType::TNetXiBaseUtilisateursType;
    // Keeps a copy of each record after the inherited read; no data server is created at this
    // point.
    void LireEnregistrement(IFormatter* AFormateur, TConteneurParametre* AConteneur) override;
    // Called by ConvertirProfils on an article already initialised, of which it sets four fields.
    // It does not set AErreur.
    void ConvertirDepuisNet(const TypeNetProfilServeurAvant_4_0_0& ANet, TypeServeurDonnees& AArticle,
                            Ref<IErreur>& AErreur) override;
    // Each kept profile as a new data server, its translation added; a profile whose data
    // server the table refuses is dropped. Runs once.
    void ConvertirProfils();

private:
    // Copies of the records in reading order, which is also the order in which the data servers
    // are created. ConvertirProfils empties it before it creates the first one.
    std::vector<TypeNetProfilServeurAvant_4_0_0> FProfils;
};

} // namespace orv
