#pragma once
// Access rights kept as SDDL text: the subset the system writes (owner, group, a discretionary
// list of allow and deny entries with inheritance flags, rights and a trustee), read and printed
// back, the dialog that edits those entries, and whether the program runs with administrator
// rights (effective user 0, or a member of the administration group).

#include "foundation/ObjetInterfacable.h"
#include "platform/rtl/ResourceString.h"

#include <QCheckBox>
#include <QDialog>
#include <QListWidget>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

class QWidget;

namespace orv {

ORV_RESOURCESTRING(EditeurSddl_RS_SddlInvalide_S, u"Texte SDDL invalide : %s")
ORV_RESOURCESTRING(EditeurSddl_RS_Titre_S, u"Autorisations pour %s")
ORV_RESOURCESTRING(EditeurSddl_RS_Ajouter, u"Ajouter...")
ORV_RESOURCESTRING(EditeurSddl_RS_Supprimer, u"Supprimer")
ORV_RESOURCESTRING(EditeurSddl_RS_NouveauCompte, u"Compte ou groupe (alias ou SID) :")
ORV_RESOURCESTRING(EditeurSddl_RS_Refuser, u"Refuser")

// One access entry.
struct TypeEntreeAcces
{
    bool Refus = false;  // "D" rather than "A"
    QString Drapeaux;    // inheritance flags as written ("CI", "OI", ...)
    uint32_t Droits = 0; // access mask
    QString Compte;      // alias ("BA", "WD") or "S-1-..." text
    bool operator==(const TypeEntreeAcces&) const = default;
};

struct TDescripteurSddl
{
    QString Proprietaire;
    QString Groupe;
    bool AvecDacl = false;
    QString DrapeauxDacl; // "P", "AI", "AR"
    std::vector<TypeEntreeAcces> Entrees;

    // Raises Exception (EditeurSddl_RS_SddlInvalide_S) on text outside the subset.
    static TDescripteurSddl Lire(const QString& ASddl);
    QString Ecrire() const;
};

// A right the dialog offers: its mask and its name.
struct SI_ACCESS
{
    uint32_t mask = 0;
    QString pszName;
};
using TypeDroitsEditablesSddl = std::vector<SI_ACCESS>;

// The dialog itself: a list of entries, and the offered rights of the selected one.
class TDialogueSddl : public QDialog
{
public:
    TDialogueSddl(QWidget* AParent, const QString& ANomObjet, const TypeDroitsEditablesSddl& ADroits,
                  const TDescripteurSddl& ADescripteur);

    const TDescripteurSddl& Descripteur() const { return FDescripteur; }
    int NombreEntrees() const { return int(FDescripteur.Entrees.size()); }
    void SelectionnerEntree(int AIndex);
    // A new allow entry without rights for the account (refused when the account is no alias
    // or SID); selected.
    bool AjouterCompte(const QString& ACompte);
    void SupprimerEntree();
    void CocherDroit(int AIndexDroit, bool ACoche);
    void SetRefus(bool ARefus);

private:
    void Afficher();
    void MettreAJourListe();

    TDescripteurSddl FDescripteur;
    TypeDroitsEditablesSddl FDroits;
    QListWidget* FListe;
    std::vector<QCheckBox*> FCases;
    QCheckBox* FRefus;
    bool FAffichage = false;
};

class TEditeurSddl : public TObject
{
    ORV_CLASSE(TEditeurSddl, TObject)
public:
    // Shows the entries of ASddl for editing; afterwards ASddl holds the text the dialog left;
    // whether it changed. A text that cannot be read raises before anything is shown.
    bool Editer(QWidget* AParent, const QString& ANomObjet, const TypeDroitsEditablesSddl& ADroits, QString& ASddl);

    // Replaces the modal run of the dialog (tests): receives the dialog, answers whether it was
    // accepted.
    using TypeExecution = std::function<bool(TDialogueSddl& ADialogue)>;
    static void DefinirExecution(TypeExecution AExecution);
};

// Setting: the group whose members have administrator rights (default "sudo").
void DefinirGroupeAdministrateurs(const QString& ANom);
bool EstMembreAdministrateurs();

} // namespace orv
