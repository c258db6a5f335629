#include "importexport/utilisateurs/SupImportBaseUtilisateurs.h"

#include "importexport/utilisateurs/SupImportUtilisateurs.h"
#include "serialisation/Proprietes.h"

namespace orv {

void TViewImportBaseUtilisateurs::DeclarerTables()
{
    AjouterTable(
        QStringLiteral("Users"), SupImportBaseUtilisateurs_RS_LibTableUtilisateurs(),
        [] { return CreerImportExport<TImportUtilisateurs>(); },
        {
            {QStringLiteral("IDLDAP"), SupImportUtilisateurs_RS_LibIdLDAP(), 255},
            {QStringLiteral("Civ"), SupImportUtilisateurs_RS_LibCivUser(), 255},
            {QStringLiteral("Nom"), SupImportUtilisateurs_RS_LibNomUser(), 255},
            {QStringLiteral("Prenom"), SupImportUtilisateurs_RS_LibPrenomUser(), 255},
            {QStringLiteral("CAS"), SupImportUtilisateurs_RS_LibIDCas(), 80},
            {QStringLiteral("NewCAS"), SupImportUtilisateurs_RS_LibNewCas(), 80},
            {QStringLiteral("Login"), SupImportUtilisateurs_RS_LibLogin(), 255},
            {QStringLiteral("Pwd"), SupImportUtilisateurs_RS_LibPwd(), 255},
            {QStringLiteral("Mail"), SupImportUtilisateurs_RS_LibMail(), 255},
            {QStringLiteral("Fixe"), SupImportUtilisateurs_RS_LibTel(), 20},
            {QStringLiteral("Port"), SupImportUtilisateurs_RS_LibMobile(), 20},
        },
        QString());
}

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
        sous.Vider();
        ACorresp->Sauvegarder(sous);
    }
}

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

std::unique_ptr<TViewImportBaseUtilisateurs> CreerViewImportBaseUtilisateurs()
{
    auto vue = std::make_unique<TViewImportBaseUtilisateurs>();
    vue->DeclarerTables();
    vue->SetTableActive(0);
    return vue;
}

} // namespace orv
