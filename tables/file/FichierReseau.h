#pragma once
// A database file as a formatter: several programs may reach the same file (often on a
// share), so it is opened with explicit sharing, can be rewritten without ever leaving a cut
// file, and can tell whether it is still reachable. The formatter that does the work is a part
// of this object: interfaces obtained from it keep the file object alive.
//
// A safe rewrite writes the new content into a temporary file beside the old one, which keeps
// its content and its name. Both are held in the sharing of the access mode throughout: the
// file is never free for a program that the mode shuts out, while readers the mode lets in keep
// reading the old content. The new content takes the old one's place in one step when it is
// complete: at ValiderReecriture, or when the object is destroyed after writes that all
// succeeded and not while an exception leaves the code that made it. A crash, a full disk or a
// failure before that leaves the old file as it was.

#include "foundation/ObjetInterfacable.h"
#include "platform/rtl/ResourceString.h"
#include "platform/stream/FileStream.h"
#include "serialisation/BinaryFormatter.h"
#include "tables/file/Type_ModeOuvertureFichier.h"

#include <exception>

namespace orv {

ORV_RESOURCESTRING(FichierReseau_RS_ClasseFormateurInvalide, u"La classe %s n'est pas une classe de formateur")

class TFichierReseau : public TObjetInterfacable, public virtual IFormatter
{
    ORV_CLASSE(TFichierReseau, TObjetInterfacable)
    ORV_IINTERFACE(TObjetInterfacable)
public:
    // In memory: a formatter of AClasseFormateur (UTF-8) over AFlux, which it frees when
    // ALibererFlux.
    TFichierReseau(TMemoryStream* AFlux, TClass AClasseFormateur, bool ALibererFlux);
    // Opens or creates the file. Missing without ACreerSiAbsent, not creatable, or (with
    // AReecritureSure) held elsewhere in a way AMode does not share: EFCreateError "Impossible
    // de créer le fichier %s" with the full path. Refused by the sharing of other opens: the
    // stream's EFOpenError; with AReessayer, after attempts at growing intervals that wait no
    // longer than TEssaisBornes::AttenteMaximale in all.
    TFichierReseau(const QString& AFileName, TypeModeOuvertureFichier AMode, TClass AClasseFormateur,
                   bool ACreerSiAbsent, bool AReecritureSure, bool AReessayer);
    // The same, then the whole of the model's stream, from its start, when it holds a byte or
    // more. A safe rewrite is validated at once: the file holds the old content or the model's,
    // never a part of it. Without AClasseFormateur, the class of the model's formatter.
    TFichierReseau(TFichierReseau* AModele, const QString& AFileName, TypeModeOuvertureFichier AMode,
                   bool ACreerSiAbsent, bool AReecritureSure, bool AReessayer, TClass AClasseFormateur = nullptr);
    // The whole of the model's stream put safely in the place of the disk file that ATenu holds,
    // under its name, in AMode, with ATenu's formatter class. ATenu keeps holding the old file
    // while the new one, already held in AMode, takes the name: the caller frees ATenu only
    // afterwards, so the file is never free in between. On failure (raised as the safe rewrite
    // raises, a failed write with its reason) the file is left as it was, still held by ATenu.
    TFichierReseau(TFichierReseau* AModele, TFichierReseau& ATenu, TypeModeOuvertureFichier AMode);
    // The same safe rewrite, empty: the caller writes the new content into the stream (from
    // any thread, as long as nothing else touches this object meanwhile), then validates or
    // abandons it.
    TFichierReseau(TFichierReseau& ATenu, TypeModeOuvertureFichier AMode);
    ~TFichierReseau() override;

    // The file-stream mode of an access mode.
    static uint16_t ModeFichier(TypeModeOuvertureFichier AMode);

    // The stream is a file stream whose file the system still reaches.
    bool EstAccessible();

    // A safe rewrite whose new content has not yet taken the old one's place.
    bool ReecritureEnAttente() const;
    // Puts the new content of a safe rewrite in the old one's place now; the object goes on
    // with the file. Raises EFCreateError "Impossible de créer le fichier" with the full path
    // and the system's reason, the old file left as it was, when a write failed or the
    // replacement cannot be made. Nothing otherwise.
    void ValiderReecriture();
    // The same for a new content the caller already pushed to the disk whole: the rename alone,
    // the folder's flush left to the caller (TFluxRemplacement::Renommer).
    void ValiderReecriturePoussee();
    // The new content of a safe rewrite will never replace the file (a write that failed where
    // it could not be remembered, a push to the disk that failed): freeing the object drops it
    // rather than validating it.
    void AbandonnerReecriture() { FReecritureAbandonnee = true; }

    // The formatter that does the work (aggregated into this object).
    TCustomFormateur* Formateur() const { return FFormateur; }

    bool ObtenirInterface(const TGUID& AIID, void*& AInterface) override;

    int32_t WriteBoolean(bool AValeur) override;
    int32_t ReadBoolean(bool& AValeur) override;
    int32_t WriteChar(char16_t AValeur) override;
    int32_t ReadChar(char16_t& AValeur) override;
    int32_t WriteShortInt(int8_t AValeur) override;
    int32_t ReadShortInt(int8_t& AValeur) override;
    int32_t WriteSmallInt(int16_t AValeur) override;
    int32_t ReadSmallInt(int16_t& AValeur) override;
    int32_t WriteInteger(int32_t AValeur) override;
    int32_t ReadInteger(int32_t& AValeur) override;
    int32_t WriteInt64(int64_t AValeur) override;
    int32_t ReadInt64(int64_t& AValeur) override;
    int32_t WriteLongInt(int32_t AValeur) override;
    int32_t ReadLongInt(int32_t& AValeur) override;
    int32_t WriteByte(uint8_t AValeur) override;
    int32_t ReadByte(uint8_t& AValeur) override;
    int32_t WriteWord(uint16_t AValeur) override;
    int32_t ReadWord(uint16_t& AValeur) override;
    int32_t WriteCardinal(uint32_t AValeur) override;
    int32_t ReadCardinal(uint32_t& AValeur) override;
    int32_t WriteLongWord(uint32_t AValeur) override;
    int32_t ReadLongWord(uint32_t& AValeur) override;
    int32_t WriteSingle(float AValeur) override;
    int32_t ReadSingle(float& AValeur) override;
    int32_t WriteDouble(double AValeur) override;
    int32_t ReadDouble(double& AValeur) override;
    int32_t WriteExtended(Extended AValeur) override;
    int32_t ReadExtended(Extended& AValeur) override;
    int32_t WriteReal(double AValeur) override;
    int32_t ReadReal(double& AValeur) override;
    int32_t WriteDateTime(TDateTime AValeur) override;
    int32_t ReadDateTime(TDateTime& AValeur) override;
    int32_t WriteString(const QString& AValeur) override;
    int32_t ReadString(QString& AValeur) override;
    int32_t WriteClass(TClass AClasse) override;
    int32_t ReadClass(TClass& AClasse) override;
    int32_t WriteGUID(const TGUID& AValeur) override;
    int32_t ReadGUID(TGUID& AValeur) override;
    int32_t WriteBuffer(const void* ABuffer, int32_t ACount) override;
    int32_t ReadBuffer(void* ABuffer, int32_t ACount) override;
    int32_t Write(const void* AValeur, const TTypeInfo* ATypeInfo) override;
    int32_t Read(void* AValeur, const TTypeInfo* ATypeInfo) override;
    int32_t EcrireDebutElement(const QString& ANom) override;
    int32_t LireDebutElement(const QString& ANom) override;
    int32_t EcrireFinElement() override;
    int32_t LireFinElement() override;

    TStream* GetFlux() override;
    const TEncoding* GetEncodage() override;
    void SetEncodage(const TEncoding* AEncodage) override;
    bool GetAvecException() override;
    void SetAvecException(bool AAvecException) override;

    Ref<IContexteSerialisation> GetContexte() override;
    void SetContexte(IContexteSerialisation* AContexte) override;
    void EcrireInterface(IInterface* AObjet, TypeClasseFormatSerialisation AFormat) override;
    Ref<IInterface> LireInterface(TypeClasseFormatSerialisation AFormat) override;
    void EcrireObjet(TObject* AObjet, TypeClasseFormatSerialisation AFormat) override;
    TObject* LireObjet(TypeClasseFormatSerialisation AFormat) override;

private:
    // AAncienTenu: the caller holds the old file of the safe rewrite itself.
    TFichierReseau(const QString& AFileName, TypeModeOuvertureFichier AMode, TClass AClasseFormateur,
                   bool ACreerSiAbsent, bool AReecritureSure, bool AReessayer, bool AAncienTenu);
    void Ouvrir(const QString& AFileName, TypeModeOuvertureFichier AMode, TClass AClasseFormateur, bool ACreerSiAbsent,
                bool AReecritureSure, bool AReessayer, bool AAncienTenu);
    // The whole of the model's stream, then the rewrite validated.
    void CopierModele(TFichierReseau* AModele);
    // Makes the formatter over AFlux and aggregates it; frees AFlux when that fails and
    // ALibererFlux.
    void AttacherFormateur(TClass AClasseFormateur, TStream* AFlux, bool ALibererFlux);
    // The object is being freed because an exception leaves the code that made it.
    bool DetruitParException() const;

    TCustomFormateur* FFormateur = nullptr;
    // A safe rewrite: the stream of the new content (owned by the formatter) and the old file,
    // held in the same mode until the new content replaces it (unless the caller holds it).
    TFluxRemplacement* FRemplacement = nullptr;
    TObjetPossede<TFileStream> FAncien;
    bool FReecritureAbandonnee = false;
    int FExceptionsALaConstruction = 0;
    std::exception_ptr FExceptionALaConstruction;
};

} // namespace orv
