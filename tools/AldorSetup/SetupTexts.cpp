/*
 * Looks a text up by its id in one table and returns it in the served language, falling back to
 * English where the table has no translation. text() first settles the language: a template text
 * of the Single form is narrowed to English or Japanese before the table is read. Messages and row
 * texts skip that step, so they follow the language alone. Placeholders come back unfilled, for
 * the caller to replace.
 */
#include "tools/AldorSetup/SetupTexts.h"

namespace plektra::tools::aldorsetup
{
namespace
{
// English, Japanese, German, French, Spanish; nullptr: the English text stands.
struct Row
{
    // The key that text() searches by; an id needs one row, and the first match is taken.
    Text id;
    // English is the one column that must not be null, since the others fall back to it.
    const char* en;
    const char* ja;
    const char* de;
    const char* fr;
    const char* es;
};

// Rows are found by id, so their order is free. A translation keeps the placeholders of the
// English text, and their order too where there are two: callers fill them in by plain
// replacement, and versionInstalled takes the package name first and the product label second.
const Row rows[] {
    { Text::installButton, "Install", "インストール", "Installieren", "Installer", "Instalar" },
    { Text::cancelButton, "Cancel", "キャンセル", "Abbrechen", "Annuler", "Cancelar" },
    { Text::standardPrompt, "From the list, select the application that you want to install, and click the [Install] button.",
      "インストールしたいアプリケーションをリストから選択して、[インストール] ボタンをクリックしてください。",
      "Wählen Sie in der Übersicht das Programm, das Sie installieren möchten und klicken Sie auf [Installieren].",
      "Choisissez les logiciels devant être installés dans liste puis cliquez sur le bouton [Installer].",
      "Por favor seleccione la aplicación que desea instalar y haga click en el botón [Instalar]." },
    { Text::completed, "Application installation has been completed.\nClick the [Close] button.",
      "アプリケーションのインストールが終了しました。\n[終了] ボタンをクリックしてください。",
      "Die Programminstallation ist beendet.\nKlicken Sie auf den [Schließen]-Button.",
      "L’installation des logiciels est terminée.\nCliquez sur le bouton [Fermer].",
      "La instalación de la aplicación ha terminado.\nHaga clic en el botón [Cerrar]." },
    { Text::someNotInstalled, "Some applications haven't been installed.\nClick the [Close] button.",
      "いくつかのアプリケーションはインストールできませんでした。\n[終了] ボタンをクリックしてください。",
      "Einige Anwendungen wurden nicht installiert.\nKlicken Sie auf den [Schließen]-Button.",
      "Quelques applications ont été installées.\nCliquez sur le bouton [Fermer].",
      "Algunas aplicaciones no han sido instaladas.\nHaga clic en el botón [Cerrar]." },
    { Text::browse, "Browse this Disc", "ディスクの中身を見る", nullptr, nullptr, nullptr },
    { Text::nextButton, "Next >", "次へ", nullptr, nullptr, nullptr },
    { Text::singleCancel, "Cancel", "中止", nullptr, nullptr, nullptr },
    { Text::singlePrompt, "Please select the product and click 'Next'.", "製品をリストから選択して、[次へ]をクリックしてください。", nullptr, nullptr, nullptr },
    { Text::discreteClose, "Close", "終了", "Schließen", "Fermer", "Cerrar" },
    { Text::discretePrompt, "Click [Install] to begin the installation.", "[インストール]をクリックするとインストールを開始します。",
      "Klicken Sie auf [Installieren], um die Installation zu starten.", "Cliquez sur [Installer] pour démarrer l’installation.", nullptr },
    { Text::installAllCheck, "Install all applications automatically", "すべてのアプリケーションをインストールする", nullptr, nullptr, nullptr },
    { Text::installAllButton, "Install All", "すべてインストール", nullptr, nullptr, nullptr },
    { Text::rowInstall, "Install", "インストール", "Installieren", "Installer", "Instalar" },
    { Text::rowExecute, "Execute", "実行", nullptr, nullptr, nullptr },
    { Text::rowFinished, "Finished", "完了", "Fertig", "Terminé", nullptr },
    { Text::closeButton, "Close", "終了", "Schließen", "Fermer", "Cerrar" },
    { Text::fileNotFound, "Error: File not found. \n[%s]", "エラー: ファイルが見つかりません。\n[%s]", "Fehler: Datei nicht gefunden. \n[%s]",
      "Erreur. Fichier non trouvé. \n[%s]", "Error: Archivo no encontrado.\n[%s]" },
    { Text::versionInstalled, "The same or newer version of %s is already installed.\n%s cancels the installation of this application.",
      "すでに同一または新しいバージョンの %s がインストールされているので、\n%s はこのアプリケーションのインストールを中止します。", nullptr, nullptr, nullptr },
    { Text::continueInstall, "Continue the installation...", "インストールを続行します。", nullptr, nullptr, nullptr },
    { Text::someFilesMissing, "Error: Some files are missing.", "エラー: ファイルがいくつか足りません。", nullptr, nullptr, nullptr },
    { Text::adminRequired, "In order to install the applications,\nyou must have an Administrator privilege.",
      "アプリケーションをインストールするには、管理者権限が必要です。", nullptr, nullptr, nullptr },
    { Text::targetNotFound, "Error: TargetSection is not found.", nullptr, nullptr, nullptr, nullptr },
    { Text::noPackage, "Error: No Package", nullptr, nullptr, nullptr, nullptr },
    { Text::rebootInformation, "Error: Reboot information", nullptr, nullptr, nullptr, nullptr },
    { Text::saveRegFailed, "SaveReg(): Can't open the registry", nullptr, nullptr, nullptr, nullptr },
    { Text::tooManyItems, "This setup names more applications than it can hold.\nOnly the first %d are offered.",
      "このセットアップには扱える数より多くのアプリケーションが指定されています。\n最初の %d 個だけが表示されます。",
      "Dieses Setup nennt mehr Anwendungen, als es aufnehmen kann.\nNur die ersten %d werden angeboten.",
      "Ce programme d’installation nomme plus d’applications qu’il ne peut en contenir.\nSeules les %d premières sont proposées.",
      "Esta instalación nombra más aplicaciones de las que puede contener.\nSolo se ofrecen las primeras %d." },
    { Text::installerFailed, "The installation of %s did not succeed (exit status %d).",
      "%s のインストールに失敗しました (終了コード %d)。",
      "Die Installation von %s ist fehlgeschlagen (Exit-Status %d).",
      "L’installation de %s a échoué (code de sortie %d).",
      "La instalación de %s no se ha completado (estado de salida %d)." },
    { Text::installerCancelled, "The installation of %s was cancelled.", "%s のインストールは中止されました。",
      "Die Installation von %s wurde abgebrochen.", "L’installation de %s a été annulée.", "La instalación de %s se ha cancelado." },
};

// Leans on the order of the enum: the values from installButton to installAllButton are the
// window's own texts. A value inserted before installAllButton becomes a template text, and one
// moved behind it stops being one, which changes the language that the Single form shows.
bool isTemplateText (Text id)
{
    return id <= Text::installAllButton;
}

// These three belong to the Single form alone, so they are narrowed to English or Japanese even
// when the caller leaves `type` at its default.
bool isSingleText (Text id)
{
    return id == Text::nextButton || id == Text::singleCancel || id == Text::singlePrompt;
}
} // namespace

// For German, cancelButton with the Single type gives "Cancel", while with the Standard type it
// gives "Abbrechen". closeButton is no template text and gives "Schließen" for either type.
juce::String text (Text id, std::uint16_t language, SetupType type)
{
    auto lang = servedLanguage (language);
    // The Single form comes in English and Japanese only; its texts, the Browse button's among them,
    // are then the English ones.
    if (isTemplateText (id) && (type == SetupType::single || isSingleText (id)) && lang != japanese)
        lang = english;
    for (const auto& r : rows)
        if (r.id == id)
        {
            const char* t = r.en;
            switch (lang)
            {
                // The null check is made per text, so a language can be translated in part:
                // rowExecute in German gives "Execute" beside rowInstall's "Installieren".
                case japanese: t = r.ja != nullptr ? r.ja : r.en; break;
                case german: t = r.de != nullptr ? r.de : r.en; break;
                case french: t = r.fr != nullptr ? r.fr : r.en; break;
                case spanish: t = r.es != nullptr ? r.es : r.en; break;
                default: break;
            }
            // The table holds UTF-8 bytes, which juce::String's plain char pointer constructor
            // would not decode.
            return juce::String::fromUTF8 (t);
        }
    // Reached when an id has no row in the table: the caller gets an empty text and no error.
    return {};
}
} // namespace plektra::tools::aldorsetup
