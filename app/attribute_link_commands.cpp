// The main window's part for attribute lists, links and the content pool: the windows
// exist in their own folders; this file only connects them to the commands.
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPointer>

#include "app/article_pages.h"
#include "app/catalogue_form.h"
#include "app/settings_form.h"
#include "attributes/attribute_form.h"
#include "catalogue/article_pages_form.h"
#include "catalogue/catalogue_workspace_form.h"
#include "catalogue/content_forms/content_edit_form.h"
#include "catalogue/content_forms/content_list_form.h"
#include "catalogue/content_pool.h"
#include "catalogue/tdm.h"
#include "core/app_folders.h"
#include "import/forms/import_commands.h"
#include "pictures/forms/picture_commands.h"
#include "templates/link_form.h"

namespace quarvel {

void TCatalogueForm::createAttributeAndLinkCommands() {
  if (!tdm_) return;
  const Commands& c = commands_;
  auto* workspace = findChild<CatalogueWorkspace*>();

  // Attribute lists: the menu command and the popup of every attribute box of both pages
  // open the window; the boxes get the names again afterwards.
  auto* attributes = new AttributeBoxes(appFolders().AttributesFolder, this);
  if (workspace)
    for (QComboBox* box : workspace->attributeChoosers()) attributes->addBox(box);
  connect(c.editAttributeLists, &QAction::triggered, attributes, &AttributeBoxes::editLists);
  // The Professional version 1 import copies list files into the folder.
  if (auto* imports = findChild<ImportCommands*>())
    imports->hooks().attributeListsChanged = [attributes] { attributes->refill(); };

  // Links of the current article; the pages follow the posted record.
  Tdm& tdm = *tdm_;
  auto editLink = [this, &tdm](LinkField field) { TLinkForm::editArticleLink(tdm, field, this); };
  connect(c.editNameLink, &QAction::triggered, this, [editLink] { editLink(LinkField::ItemLink); });
  connect(c.editPictureLink, &QAction::triggered, this, [editLink] { editLink(LinkField::MediumImageLink); });
  for (QAction* a : {c.editAttributeLists, c.editNameLink, c.editPictureLink}) {
    a->setEnabled(true);
    a->setStatusTip({});
  }
  auto* insertLink = new QAction(QStringLiteral("Link zum Bild einfügen..."), this);
  insertLink->setObjectName("miInsertPictureLink");
  auto* removeLink = new QAction(QStringLiteral("Link entfernen"), this);
  removeLink->setObjectName("miRemovePictureLink");
  connect(insertLink, &QAction::triggered, this, [editLink] { editLink(LinkField::MediumImageLink); });
  connect(removeLink, &QAction::triggered, this, [&tdm] { removePictureLink(tdm.Catalogue); });
  if (auto* popup = findChild<QMenu*>("ArticlePopup")) {
    popup->addSeparator();
    popup->addActions({insertLink, removeLink});
  }
  for (auto* page : findChildren<DetailArticlePage*>())
    if (ArticlePictureView* view = page->picture()) {
      view->setContextMenuPolicy(Qt::ActionsContextMenu);
      view->addActions({insertLink, removeLink});
    }

  // The settings page "Texte" lists the content pool and opens the content editor.
  if (settingsForm_ && settingsForm_->contentNames())
    new ContentListBinding(tdm, settingsForm_->contentNames(), settingsForm_->contentText(), settingsForm_);
  // "Bild hinzufügen..." in the content editor picks through the picture browser.
  QPointer<pictures::PictureCommands> pictures = findChild<pictures::PictureCommands*>();
  TContentEditForm::setPictureChooser([pictures](QWidget*) -> std::optional<std::string> {
    if (!pictures) return chooseContentPicture(appFolders());
    return pictures->chooseLogo(appFolders().ImagesFolder, "");
  });
}

}  // namespace quarvel
