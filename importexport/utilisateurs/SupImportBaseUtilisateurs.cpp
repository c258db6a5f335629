/*
 * Describes the user table an import can fill and moves its settings between the views and a
 * format's properties. CreerViewImportBaseUtilisateurs declares the table and makes it current,
 * which the reading and writing of the correspondence depend on. The correspondence lives in a
 * section for the current table, while the simulation view stores its options, with those of its
 * base class, in the properties it is given.
 */
#include "importexport/utilisateurs/SupImportBaseUtilisateurs.h"

#include "importexport/utilisateurs/SupImportUtilisateurs.h"
#include "serialisation/Proprietes.h"

namespace orv {

void TViewImportBaseUtilisateurs::DeclarerTables()
{
    // The import object is given as a factory, not as an instance. Each column has a fixed key, a
    // label taken from the resources and a width. This is the only table declared here, hence
    // position 0 in CreerViewImportBaseUtilisateurs.
    AjouterTable(
        QStringLiteral("Users"), SupImportBaseUtilisateurs_RS_LibTableUtilisateurs(),
        [] { return CreerImportExport<TImportUtilisateurs>(); },
        {
            {QStringLiteral("IDLDAP"), SupImportUtilisateurs_RS_LibIdLDAP(), TImportUtilisateurs::KLargeurTexte},
            {QStringLiteral("Civ"), SupImportUtilisateurs_RS_LibCivUser(), TImportUtilisateurs::KLargeurTexte},
            {QStringLiteral("Nom"), SupImportUtilisateurs_RS_LibNomUser(), TImportUtilisateurs::KLargeurTexte},
            {QStringLiteral("Prenom"), SupImportUtilisateurs_RS_LibPrenomUser(), TImportUtilisateurs::KLargeurTexte},
            {QStringLiteral("CAS"), SupImportUtilisateurs_RS_LibIDCas(), TImportUtilisateurs::KLargeurCAS},
            {QStringLiteral("NewCAS"), SupImportUtilisateurs_RS_LibNewCas(), TImportUtilisateurs::KLargeurCAS},
            {QStringLiteral("Login"), SupImportUtilisateurs_RS_LibLogin(), TImportUtilisateurs::KLargeurTexte},
            {QStringLiteral("Pwd"), SupImportUtilisateurs_RS_LibPwd(), TImportUtilisateurs::KLargeurTexte},
            {QStringLiteral("Mail"), SupImportUtilisateurs_RS_LibMail(), TImportUtilisateurs::KLargeurTexte},
            {QStringLiteral("Fixe"), SupImportUtilisateurs_RS_LibTel(), TImportUtilisateurs::KLargeurTelephone},
            {QStringLiteral("Port"), SupImportUtilisateurs_RS_LibMobile(), TImportUtilisateurs::KLargeurTelephone},
        },
        QString());
}

// Without a current table the correspondence is left untouched. When the format has no section for
// the table, it is emptied instead, so that links from a format read earlier do not survive.
void TViewImportBaseUtilisateurs::LireOptions(TProprietes& AProprietes, TCorrespondanceImport* ACorresp)
{
    if (FPositionCourante < 0 || !FViewTable || !ACorresp)
        return;
    TProprietes* sous = AProprietes.Get(GetNomRefTableCourante(), static_cast<TProprietes*>(nullptr));
    if (sous && GetTable())
        GetTable()->ChargerCorrespondance(*ACorresp, *sous);
    else
        ACorresp->Vider();
}

void TViewImportBaseUtilisateurs::EcrireOptions(TProprietes& AProprietes, const TCorrespondanceImport* ACorresp)
{
    if (FPositionCourante < 0 || !FViewTable)
        return;
    TProprietes& sous = ProprietesTableCourante(AProprietes);
    if (ACorresp) {
        // Cleared before the writing, so an association removed since the last save does not stay
        // in the section. With a null ACorresp the links already there are kept.
        sous.Vider();
        ACorresp->Sauvegarder(sous);
    }
}

// The options object is set here because LireOptions and EcrireOptions use the options without
// testing for null.
TViewImportSimulationUtilisateurs::TViewImportSimulationUtilisateurs() : TViewImportSimulation(tsiTexteAvecSeparateur)
{
    FOptionsFormat = std::make_unique<TOptionsFormatImportOV>();
}

void TViewImportSimulationUtilisateurs::LireOptions(TProprietes& AProprietes)
{
    TViewImportSimulation::LireOptions(AProprietes);
    Options()->LireOptions(AProprietes);
}

void TViewImportSimulationUtilisateurs::EcrireOptions(TProprietes& AProprietes)
{
    TViewImportSimulation::EcrireOptions(AProprietes);
    Options()->EcrireOptions(AProprietes);
}

// The order matters: position 0 exists only once the tables are declared. With no current table,
// LireOptions and EcrireOptions would return without doing anything.
std::unique_ptr<TViewImportBaseUtilisateurs> CreerViewImportBaseUtilisateurs()
{
    auto vue = std::make_unique<TViewImportBaseUtilisateurs>();
    vue->DeclarerTables();
    vue->SetTableActive(0);
    return vue;
}

} // namespace orv
