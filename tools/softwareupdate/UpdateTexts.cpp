/*
 * Looks up the program's wording in a constant table with one row per key and one column per
 * language. A caller passes a key to text, which takes the user's interface language and hands
 * both to textIn. There the language id becomes a column number through textLanguages, and the row
 * is then found by a linear search over the keys. Nothing here is cached or changed between calls,
 * so calls need no set-up and no order.
 */
#include "tools/softwareupdate/UpdateTexts.h"

#include "marlow_juce/common/CMBXResource.h"

#include <juce_core/juce_core.h>

namespace plektra::tools::softwareupdate
{
namespace
{
struct Entry
{
    const char* key;
    // A row has to fill all five places: an omitted one would be a null pointer, and building a
    // std::string from that is undefined. The order counts too, since textIn uses an id's position
    // in textLanguages directly as the index here.
    const char* texts[5]; // in the order of textLanguages
};

// Three French texts end in a blank, which is part of them. "Common_Language" is the code the
// feed's descriptions and the request's language name.
const Entry table[] = {
    { "Common_Language",
      { "en",
        "de",
        "fr",
        "ja",
        "es" } },
    { "AldorSoftwareUpdate_AlreadyLatest_Title",
      { "Your software is up to date.",
        "Ihre Software ist aktuell.",
        "Votre logiciel est maintenant mis à jour",
        "お使いのソフトウェアは最新のものです。",
        "Su Software está actualizado." } },
    { "AldorSoftwareUpdate_AlreadyLatest_Message",
      { "Software Update has found no new software for your computer at this time.",
        "Es gibt keine neueren Software-Versionen für Ihren Computer.",
        "La mise à jour du logiciel n'a pas trouvé de nouveau logiciel pour votre ordinateur. ",
        "ソフトウェア・アップデートには、お使いのコンピュータに適用できる新しいソフトウェアはありません。",
        "La Actualización de Software no ha encontrado nuevo software para su ordenador en este momento." } },
    { "AldorSoftwareUpdate_DownloadFinished_Title",
      { "Download was completed.",
        "Der Download ist beendet.",
        "Le téléchargement est achevé",
        "ダウンロードが完了しました。",
        "La Descarga ha terminado." } },
    { "AldorSoftwareUpdate_DownloadFinished_Message",
      { "Please unpack updaters to install them according to the directions.",
        "Entpacken Sie die Updater und installieren Sie sie den Anweisungen entsprechend.",
        "Veuillez décompresser les fichiers afin de les installer conformément aux instructions. ",
        "アップデータを開いて、表示される指示に従ってインストールしてください。",
        "Por favor descomprima las actualizaciones para instalarlas de acuerdo con las instrucciones." } },
    { "AldorSoftwareUpdate_Dialog_ConnectionError_Title",
      { "You are not connected to the Internet.",
        "Sie haben keinen Internetzugang.",
        "Vous n'êtes pas connecté à Internet",
        "インターネットに接続することができませんでした。",
        "No está conectado a Internet." } },
    { "AldorSoftwareUpdate_Dialog_ConnectionError_Message",
      { "Software Update cannot check for updates because of a network problem.",
        "Suche nach Updates wegen eines Netzwerkfehlers unmöglich.",
        "Le logiciel de mise à jour ne peux pas vérifier les données suite à une erreur de connexion de réseau. ",
        "ネットワークに問題があるため、ソフトウェア・アップデートはアップデートを確認できませんでした。",
        "La Actualización de Software no puede comprobar si hay actualizaciones disponibles debido a un problema de red." } },
    { "AldorSoftwareUpdate_Dialog_FeedError_Title",
      { "Software Update could not read the list of updates.",
        "Die Softwareaktualisierung konnte die Liste der Updates nicht lesen.",
        "Le logiciel de mise à jour n’a pas pu lire la liste des mises à jour.",
        "ソフトウェア・アップデートはアップデートの一覧を読み込めませんでした。",
        "La Actualización de Software no pudo leer la lista de actualizaciones." } },
    { "AldorSoftwareUpdate_Window_Label_MainMessage",
      { "New software is available for your computer.",
        "Es gibt aktuellere Software für Ihren Computer.",
        "Un nouveau logiciel est disponible pour votre ordinateur.",
        "お使いのコンピュータで新しいソフトウェアを使用できます。",
        "Hay nuevo Software disponible para su ordenador." } },
    { "AldorSoftwareUpdate_Progress_Window_Title",
      { "Downloading...",
        "Download läuft…",
        "Téléchargement en cours",
        "ダウンロード中",
        "Descargando..." } },
    { "AldorSoftwareUpdate_Progress_AboutToDownload",
      { "Preparing for download",
        "Vorbereitung für den Download",
        "Préparation au téléchargement",
        "ダウンロードの準備中",
        "Preparando la descarga" } },
    { "Menu_System_File_Quit",
      { "Quit",
        "Beenden",
        "Quittez",
        "終了",
        "Salir" } },
    { "Menu_System_File_Download",
      { "Download",
        "Download",
        "Télécharger",
        "ダウンロード",
        "Descargar" } },
    { "Menu_System_File_Cancel",
      { "Cancel",
        "Abbrechen",
        "Annuler",
        "キャンセル",
        "Cancelar" } },
};
} // namespace

// For 1036 and "menu_system_file_quit" the first loop gives column 2, the second stops at the
// "Menu_System_File_Quit" row, and the result is "Quittez".
std::string textIn (int language, const std::string& key)
{
    // Column 0 stands until an id matches, so 1040, which is not in textLanguages, ends up with
    // the English text.
    int column = 0;
    for (int i = 0; i < (int) std::size (textLanguages); ++i)
        if (textLanguages[i] == language)
            column = i;
    // The first matching row wins, so a second row with the same key, even in other letter case,
    // would never be read.
    for (const auto& e : table)
        if (juce::String (e.key).equalsIgnoreCase (juce::String (key)))
            return e.texts[column];
    // A misspelt key raises no error; the caller just gets a blank text to show.
    return {};
}

std::string text (const std::string& key)
{
    // The language is asked for on each call, so two calls agree only as long as that answer stays
    // the same.
    return textIn (CMBXResource::userInterfaceLanguage(), key);
}
} // namespace plektra::tools::softwareupdate
