/*
 * Reads and writes modification commands as sections of a database file. A section is the marker
 * "CMD", a 32-bit size, then the serialised command. A reader calls EstSectionCommande first,
 * which consumes the marker on a match, and then LireCommande, which expects the stream to stand
 * on the size. EcrireCommande appends a whole section at the end of the stream or tries to cut it
 * back to where it began. The signature, base header and command format come from the table of the
 * formatter's class, so derived formatters can supply their own.
 */
#include "tables/NetDatabaseFormatter.h"

#include "platform/text/Format.h"
#include "serialisation/Erreur.h"
#include "tables/CommandeModification.h"
#include "tables/NetException.h"

#include <limits>

namespace {

[[noreturn]] void LeverEcriture()
{
    throw EExceptionEcritureFichier(ResultatErreur(SysUtils_RS_ErreurEcritureFlux()));
}

// A null class, or one without a formatter table, raises EInvalidCast, so callers can use the
// returned reference without a test.
const TNetDatabaseFormatter::TableClasse& TableBaseDe(TClass AClasse)
{
    const auto* table = AClasse ? AClasse->TableDe<TNetDatabaseFormatter::TableClasse>() : nullptr;
    if (table == nullptr)
        throw EInvalidCast(SysUtils_RS_TranstypageIncorrect());
    return *table;
}

} // namespace

TNetDatabaseFormatter::TNetDatabaseFormatter(IFichierNetBase* AFichier, const TEncoding* AEncodageFichier)
    : TNetFormatter(AFichier, AEncodageFichier)
{
}

TNetDatabaseFormatter::TNetDatabaseFormatter(IFormatter* AFormateur) : TNetFormatter(AFormateur) {}

uint16_t TNetDatabaseFormatter::SignatureDe(TClass AClasse)
{
    return TableBaseDe(AClasse).Signature();
}

bool TNetDatabaseFormatter::AvecEnteteBaseDe(TClass AClasse)
{
    return TableBaseDe(AClasse).AvecEnteteBase();
}

TypeClasseFormatSerialisation TNetDatabaseFormatter::FormatCommandesDe(TClass AClasse)
{
    return TableBaseDe(AClasse).FormatCommandes();
}

QString TNetDatabaseFormatter::NomFichier() const
{
    IFichierNetBase* fichier = GetFichier();
    return fichier ? fichier->GetNomFichier() : QString();
}

// When the command has an alias, the alias is written in its place; LireMetaInfo makes the
// opposite exchange, so the two must change together.
int32_t TNetDatabaseFormatter::EcrireMetaInfo(IMetaInfo* AMetaInfo)
{
    if (Ref<IAvecAliasCommande> avecAlias = Supports<IAvecAliasCommande>(AMetaInfo))
        if (Ref<IMetaInfo> alias = avecAlias->GetAlias())
            return TNetFormatter::EcrireMetaInfo(alias.get());
    return TNetFormatter::EcrireMetaInfo(AMetaInfo);
}

int32_t TNetDatabaseFormatter::LireMetaInfo(Ref<IMetaInfo>& AMetaInfo)
{
    const int32_t resultat = TNetFormatter::LireMetaInfo(AMetaInfo);
    if (Ref<IAliasCommande> alias = Supports<IAliasCommande>(AMetaInfo))
        if (Ref<IMetaInfo> commande = alias->GetMetaInfoCommande())
            AMetaInfo = commande;
    return resultat;
}

// On a match the stream is left just after the marker; otherwise it goes back to where it was, so
// several markers can be tried in turn. For "CMD" the length read must be 3 before the three bytes
// are compared.
bool TNetDatabaseFormatter::EstSection(const QString& AMarqueur)
{
    TStream* flux = GetFlux();
    const int64_t position = flux->GetPosition();
    const QByteArray attendu = AMarqueur.toUtf8();
    {
        TModeExceptionFormateur sansException(this, false);
        // The length first: a long string is not read for nothing.
        int32_t taille = 0;
        if (LireOctets(&taille, 4) == 4 && taille == attendu.size()) {
            QByteArray lu(taille, Qt::Uninitialized);
            if (LireOctets(lu.data(), taille) == taille && lu == attendu)
                return true;
        }
    }
    flux->SetPosition(position);
    return false;
}

bool TNetDatabaseFormatter::EstSectionCommande()
{
    return EstSection(QStringLiteral("CMD"));
}

// Failures are thrown as EExceptionLectureStream, with the file name in the message and the cause
// attached; AErreur is only cleared. On success the caller receives ownership of the command.
void TNetDatabaseFormatter::LireCommande(TCommandeModification*& ACommande, Ref<IErreur>& AErreur)
{
    ACommande = nullptr;
    AErreur = nullptr;
    auto echec = [&](const Ref<IResultat>& ACause) {
        Ref<IErreur> erreur(CreerRef<TErreur>(Format(NetDatabaseFormatter_RS_LireCommandeErreurChargement(), {NomFichier()})));
        erreur->AjouterSousResultat(ACause.get());
        throw EExceptionLectureStream(Ref<IResultat>(erreur));
    };
    TStream* flux = GetFlux();
    int32_t taille = 0;
    // The size is checked against what remains in the stream before the object is read, so a
    // damaged size is refused early.
    if (!TransfertComplet([&] { return ReadLongInt(taille); }) || taille < 0 || taille > flux->Restant())
        echec(ResultatErreur(SysUtils_RS_ErreurLectureFlux()));
    const int64_t debut = flux->GetPosition();
    TObjetPossede<TCommandeModification> commande;
    try {
        commande = LireObjetDe<TCommandeModification>(this, FormatCommandesDe(ClassType()));
    } catch (const std::exception& E) {
        echec(ResultatDeException(E));
    }
    // The object must use exactly the announced size: with 46 bytes starting at 104, reading has
    // to end at 150. A shorter or longer read means that the next section could not be found
    // reliably.
    if (!commande || flux->GetPosition() - debut != taille)
        echec(nullptr);
    ACommande = commande.release();
}

void TNetDatabaseFormatter::EcrireCommande(TCommandeModification* ACommande, Ref<IErreur>& AErreur)
{
    AErreur = nullptr;
    TStream* flux = GetFlux();
    // The end of the stream is both the place of the new section and the length restored if
    // writing fails.
    const int64_t debut = flux->Seek(0, TSeekOrigin::soEnd);
    try {
        if (!TransfertComplet([&] { return WriteString(QStringLiteral("CMD")); }))
            LeverEcriture();
        EcrireAvecTaille([&] { EcrireObjet(ACommande, FormatCommandesDe(ClassType())); });
    } catch (const std::exception& E) {
        // No half section is left behind for a reader to stumble on.
        try {
            flux->SetSize(debut);
            flux->SetPosition(debut);
        } catch (const std::exception&) {
        }
        // An error that is already of the command-writing type passes unchanged instead of being
        // wrapped a second time.
        if (dynamic_cast<const EExceptionEcritureCommande*>(&E))
            throw;
        throw EExceptionEcritureCommande(ResultatDeException(E));
    }
}

// The size is unknown until the content is written, so a zero holds its place and is overwritten
// afterwards. Starting at 100 with content ending at 150, the size is 150 - 100 - 4 = 46; it is
// written at 100 and the stream returns to 150. The four bytes of the size itself are not counted.
void TNetDatabaseFormatter::EcrireAvecTaille(const std::function<void()>& AContenu)
{
    TStream* flux = GetFlux();
    const int64_t position = flux->GetPosition();
    if (!TransfertComplet([&] { return WriteLongInt(0); }))
        LeverEcriture();
    auto ecrireTaille = [&] {
        const int64_t fin = flux->GetPosition();
        const int64_t taille = fin - position - 4;
        if (taille > std::numeric_limits<int32_t>::max())
            LeverEcriture();
        if (flux->Seek(position, TSeekOrigin::soBeginning) != position)
            LeverEcriture();
        if (!TransfertComplet([&] { return WriteLongInt(int32_t(taille)); }))
            LeverEcriture();
        if (flux->Seek(fin, TSeekOrigin::soBeginning) != fin)
            LeverEcriture();
    };
    try {
        AContenu();
    } catch (...) {
        // The size is filled in even when the content fails, and a second failure here is dropped
        // so that the caller sees the first one.
        try {
            ecrireTaille();
        } catch (...) {
        }
        throw;
    }
    ecrireTaille();
}
