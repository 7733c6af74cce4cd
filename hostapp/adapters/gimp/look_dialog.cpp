/*
 * Runs a modal GTK dialog in which the user picks a look, moves its master amounts and sees the
 * result in a preview. All handlers share one Dialog on RunLookDialog's stack. Picking a look or a
 * file changes `choice` and reopens the effect, which sets the sliders; moving a slider turns its
 * position back into a shift. Both paths end by invalidating the preview, and DrawPreview then
 * applies the shift and renders the part in view. The caller's choice is written only on OK.
 */
#include "look_dialog.h"

#include <libgimp/gimp.h>
#include <libgimp/gimpui.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "drawable_render.h"
#include "runtime/settings/preset_library.h"
#include "studio_launch.h"

namespace tintora::gimp {

namespace {

// The dialog's state: the look open in the effect, and the sliders, which
// show the master amounts the effect will use (the look's own moved by the
// shift the procedure is given).
struct Dialog {
  int32_t image = 0;
  int32_t drawable = 0;
  // Borrowed from RunLookDialog's caller, which must keep it alive while the dialog runs.
  const TintoraFiles* files = nullptr;
  // A working copy, so that Cancel leaves the caller's choice alone.
  LookChoice choice;
  // Null when the chosen look could not be opened; the slider and preview handlers then do
  // nothing.
  std::unique_ptr<LookEffect> effect;
  // Runs beside the combo's rows, one behind because of "None": lookNames[0] is row 1.
  std::vector<std::string> lookNames;
  GtkWidget* preview = nullptr;
  GtkWidget* combo = nullptr;
  GtkWidget* fileButton = nullptr;
  GtkWidget* message = nullptr;
  GtkAdjustment* hue = nullptr;
  GtkAdjustment* saturation = nullptr;
  GtkAdjustment* lightness = nullptr;
  // True while OpenLook moves the sliders, so that SlidersChanged can tell this from the user's
  // hand.
  bool settingSliders = false;
  std::unique_ptr<StudioLaunch> studio;
  GtkWidget* studioMessage = nullptr;  // the studio's address, or why there is none
};

void ShowMessage(Dialog& dialog, const std::string& text) {
  gtk_label_set_text(GTK_LABEL(dialog.message), text.c_str());
}

// Rounds to the nearest whole number, halves away from zero. The cast cuts towards zero, so the
// half must carry the value's sign: -12.6 - 0.5 = -13.1 gives -13, where adding 0.5 would give
// -12.
int32_t Slider(GtkAdjustment* adjustment) {
  return int32_t(gtk_adjustment_get_value(adjustment) +
                 (gtk_adjustment_get_value(adjustment) < 0 ? -0.5 : 0.5));
}

// A value beyond the slider's range is shown at its end: with an upper bound of 100, a look's 80
// moved by 50 shows as 100. The kept shift is not changed by this.
void SetSlider(GtkAdjustment* adjustment, int32_t value) {
  gtk_adjustment_set_value(adjustment,
                           std::clamp<double>(value, gtk_adjustment_get_lower(adjustment),
                                              gtk_adjustment_get_upper(adjustment)));
}

// Opens the chosen look; the sliders then show its master amounts moved by
// the shift kept.
void OpenLook(Dialog& dialog) {
  std::string error;
  // Opened without the shift, so a shift that does not fit this look cannot stop it from opening;
  // DrawPreview applies the shift and reports any error.
  dialog.effect = LookEffect::Open(*dialog.files, {dialog.choice.look, {}}, &error);
  // An empty error clears the message of an earlier look.
  ShowMessage(dialog, error);
  if (dialog.effect != nullptr) {
    const MasterAmounts& look = dialog.effect->LookMaster();
    // Setting an adjustment emits "value-changed" at once. Without the flag, moving the first
    // slider would recompute the shift from all three while two still show old values, and the
    // kept shift would be lost.
    dialog.settingSliders = true;
    SetSlider(dialog.hue, look.hue + dialog.choice.shift.hue);
    SetSlider(dialog.saturation, look.saturation + dialog.choice.shift.saturation);
    SetSlider(dialog.lightness, look.lightness + dialog.choice.shift.lightness);
    dialog.settingSliders = false;
  }
  // Done after a failure too; DrawPreview then returns early and the message stays.
  gimp_preview_invalidate(GIMP_PREVIEW(dialog.preview));
}

void SlidersChanged(GtkAdjustment*, Dialog* dialog) {
  if (dialog->settingSliders || dialog->effect == nullptr) return;
  const MasterAmounts& look = dialog->effect->LookMaster();
  // A slider shows the look's amount plus the shift, so the shift is the difference: a look's 10
  // with the slider at 25 keeps 15.
  dialog->choice.shift = {Slider(dialog->hue) - look.hue,
                          Slider(dialog->saturation) - look.saturation,
                          Slider(dialog->lightness) - look.lightness};
  gimp_preview_invalidate(GIMP_PREVIEW(dialog->preview));
}

void LookPicked(GtkComboBox* combo, Dialog* dialog) {
  const gint picked = gtk_combo_box_get_active(combo);
  // FilePicked sets the combo to -1, which also emits "changed"; without this return that would
  // index lookNames below its start.
  if (picked < 0) return;  // a file was chosen
  dialog->choice.look = picked == 0 ? "" : dialog->lookNames[size_t(picked - 1)];
  // The old shift was made against another look's amounts, so a new look starts unmoved.
  dialog->choice.shift = {};
  // Keeps the button from showing a file that is no longer the choice.
  gtk_file_chooser_unselect_all(GTK_FILE_CHOOSER(dialog->fileButton));
  OpenLook(*dialog);
}

void FilePicked(GtkFileChooserButton* button, Dialog* dialog) {
  gchar* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(button));
  if (file == nullptr) return;
  // Copies the name, which GTK allocated for the caller and which is freed just below.
  dialog->choice.look = file;
  dialog->choice.shift = {};
  g_free(file);
  gtk_combo_box_set_active(GTK_COMBO_BOX(dialog->combo), -1);
  OpenLook(*dialog);
}

void DrawPreview(GimpPreview* preview, Dialog* dialog) {
  if (dialog->effect == nullptr) return;
  // The effect may still hold an earlier shift, or none after OpenLook, so the current one is set
  // before each render.
  if (std::string error = dialog->effect->SetShift(dialog->choice.shift); !error.empty()) {
    ShowMessage(*dialog, error);
    return;
  }
  Area area;
  // Only the part of the drawable in view is rendered, which keeps slider moves cheap on a large
  // image.
  gimp_preview_get_position(preview, &area.x, &area.y);
  gimp_preview_get_size(preview, &area.width, &area.height);
  // What GIMP's preview draws: the drawable's 8-bit form.
  const bool alpha = gimp_drawable_has_alpha(dialog->drawable);
  // Gamma-encoded 8-bit even for a linear or deeper image: RenderArea renders at the drawable's
  // own depth and converts only the result.
  const Babl* shown = babl_format_with_space(alpha ? "R'G'B'A u8" : "R'G'B' u8",
                                             gimp_drawable_get_format(dialog->drawable));
  std::vector<uint8_t> pixels;
  if (std::string error = RenderArea(*dialog->effect, dialog->drawable, area, shown, &pixels);
      !error.empty()) {
    ShowMessage(*dialog, error);
    return;
  }
  // The render worked, so an error from an earlier setting no longer applies.
  ShowMessage(*dialog, "");
  // The row stride must match how RenderArea packs its pixels: 3 or 4 bytes each, with no padding.
  gimp_preview_draw_buffer(preview, pixels.data(), area.width * (alpha ? 4 : 3));
}

// The image's file, empty when it has none.
std::string ImageFile(int32_t image) {
  // Null for an image that has no file yet; g_free accepts null.
  gchar* file = gimp_image_get_filename(image);
  std::string path = file != nullptr ? file : "";
  g_free(file);
  return path;
}

// Start's own error is shown at once. Anything later comes through the callback set in
// StudioButton, which replaces the text of the same label.
void OpenStudio(GtkButton*, Dialog* dialog) {
  const std::string error =
      dialog->studio->Start(*dialog->files, ImageFile(dialog->image), dialog->choice.look);
  gtk_label_set_text(GTK_LABEL(dialog->studioMessage),
                     error.empty() ? "Starting the studio..." : error.c_str());
}

// The button, and beside it what the studio said.
GtkWidget* StudioButton(Dialog& dialog) {
  GtkWidget* button = gtk_button_new_with_mnemonic("Open in the s_tudio");
  gtk_widget_set_tooltip_text(button,
                              "Opens the image's file in tintora studio in the browser, for work "
                              "on the colour ranges; a preset saved there (into the image's "
                              "folder) is chosen here with \"Or a file\"");
  // Checked once, while the dialog is built: an image without a file has nothing to hand to the
  // studio.
  gtk_widget_set_sensitive(button, !ImageFile(dialog.image).empty());
  dialog.studioMessage = gtk_label_new("");
  gtk_label_set_selectable(GTK_LABEL(dialog.studioMessage), TRUE);
  gtk_label_set_line_wrap(GTK_LABEL(dialog.studioMessage), TRUE);
  dialog.studio = std::make_unique<StudioLaunch>(
      [&dialog](const std::string& address, const std::string& error) {
        // Without an address the error stands alone; with both, the error follows the address in
        // brackets.
        const std::string text =
            address.empty() ? error
                            : "The studio: " + address + (error.empty() ? "" : " (" + error + ")");
        gtk_label_set_text(GTK_LABEL(dialog.studioMessage), text.c_str());
      });
  g_signal_connect(button, "clicked", G_CALLBACK(OpenStudio), &dialog);
  GtkWidget* row = gtk_hbox_new(FALSE, 6);
  gtk_box_pack_start(GTK_BOX(row), button, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), dialog.studioMessage, TRUE, TRUE, 0);
  return row;
}

GtkAdjustment* AddSlider(GtkWidget* table, int row, const char* label, int32_t lower, int32_t upper,
                         Dialog* dialog) {
  // The scale and its number field share the returned adjustment, so one handler covers both. It
  // starts at 0 and OpenLook sets the real value.
  GtkObject* adjustment = gimp_scale_entry_new(GTK_TABLE(table), 0, row, label, 200, 5, 0, lower,
                                               upper, 1, 10, 0, TRUE, 0, 0, nullptr, nullptr);
  g_signal_connect(adjustment, "value-changed", G_CALLBACK(SlidersChanged), dialog);
  return GTK_ADJUSTMENT(adjustment);
}

// The library's looks, with "None" (the effect's defaults) first.
GtkWidget* LookChooser(Dialog& dialog) {
  GtkWidget* combo = gtk_combo_box_text_new();
  gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), "None");
  // Stays -1, no row selected, when the look is not in the list, as with a file's path.
  gint active = dialog.choice.look.empty() ? 0 : -1;
  for (const host::LibraryLook& look : host::FindableLooks(dialog.files->looks)) {
    // A look with an error is left out of both the names and the combo, so the two stay in step.
    if (!look.error.empty()) continue;
    dialog.lookNames.push_back(look.name);
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), look.name.c_str());
    // Read after the push, so the size is this look's row: the first look is row 1, after "None".
    if (look.name == dialog.choice.look) active = gint(dialog.lookNames.size());
  }
  gtk_combo_box_set_active(GTK_COMBO_BOX(combo), active);
  return combo;
}

GtkWidget* FileChooser(const Dialog& dialog) {
  GtkWidget* button =
      gtk_file_chooser_button_new("A preset or settings file", GTK_FILE_CHOOSER_ACTION_OPEN);
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, "Presets and settings (*.json)");
  gtk_file_filter_add_pattern(filter, "*.json");
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(button), filter);
  // Shows the file again when the dialog starts from a look that was chosen as one.
  if (g_file_test(dialog.choice.look.c_str(), G_FILE_TEST_IS_REGULAR)) {
    gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(button), dialog.choice.look.c_str());
  }
  return button;
}

}  // namespace

bool RunLookDialog(int32_t image, int32_t drawable, const TintoraFiles& files, LookChoice* choice) {
  gimp_ui_init("tintora", FALSE);
  Dialog dialog;
  dialog.image = image;
  dialog.drawable = drawable;
  dialog.files = &files;
  dialog.choice = *choice;

  GtkWidget* window = gimp_dialog_new("Tintora", "tintora", nullptr, GtkDialogFlags(0),
                                      gimp_standard_help_func, "plug-in-tintora", "_Cancel",
                                      GTK_RESPONSE_CANCEL, "_OK", GTK_RESPONSE_OK, nullptr);
  gtk_dialog_set_alternative_button_order(GTK_DIALOG(window), GTK_RESPONSE_OK, GTK_RESPONSE_CANCEL,
                                          -1);
  gimp_window_set_transient(GTK_WINDOW(window));

  GtkWidget* box = gtk_vbox_new(FALSE, 12);
  gtk_container_set_border_width(GTK_CONTAINER(box), 12);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(window))), box, TRUE, TRUE, 0);

  dialog.preview = gimp_drawable_preview_new_from_drawable_id(drawable);
  gtk_box_pack_start(GTK_BOX(box), dialog.preview, TRUE, TRUE, 0);

  // Rows 0 and 1 hold the look and the file, 2 to 4 the sliders, and 5 the studio button.
  GtkWidget* table = gtk_table_new(6, 3, FALSE);
  gtk_table_set_col_spacings(GTK_TABLE(table), 6);
  gtk_table_set_row_spacings(GTK_TABLE(table), 6);
  gtk_box_pack_start(GTK_BOX(box), table, FALSE, FALSE, 0);
  dialog.combo = LookChooser(dialog);
  gimp_table_attach_aligned(GTK_TABLE(table), 0, 0, "_Look:", 0.0, 0.5, dialog.combo, 2, FALSE);
  dialog.fileButton = FileChooser(dialog);
  gimp_table_attach_aligned(GTK_TABLE(table), 0, 1, "Or a _file:", 0.0, 0.5, dialog.fileButton, 2,
                            FALSE);
  // The same limits SetShifted checks the moved amount against, so these two sliders cannot ask
  // for a value it refuses.
  const host::WholeLimits saturation = MasterLimits(MasterSaturationKey);
  const host::WholeLimits lightness = MasterLimits(MasterLightnessKey);
  dialog.hue = AddSlider(table, 2, "_Hue:", HueShiftLimits.min, HueShiftLimits.max, &dialog);
  dialog.saturation = AddSlider(table, 3, "_Saturation:", saturation.min, saturation.max, &dialog);
  dialog.lightness = AddSlider(table, 4, "L_ightness:", lightness.min, lightness.max, &dialog);
  gtk_table_attach(GTK_TABLE(table), StudioButton(dialog), 1, 3, 5, 6, GTK_FILL, GTK_FILL, 0, 0);

  dialog.message = gtk_label_new("");
  gtk_label_set_line_wrap(GTK_LABEL(dialog.message), TRUE);
  gtk_box_pack_start(GTK_BOX(box), dialog.message, FALSE, FALSE, 0);

  // Connected only now that every widget exists, since the handlers reach for one another's. It
  // also keeps LookChooser's first selection from running LookPicked, which would clear the shift
  // the caller passed in.
  g_signal_connect(dialog.preview, "invalidated", G_CALLBACK(DrawPreview), &dialog);
  g_signal_connect(dialog.combo, "changed", G_CALLBACK(LookPicked), &dialog);
  g_signal_connect(dialog.fileButton, "file-set", G_CALLBACK(FilePicked), &dialog);
  // Needs the preview, the sliders and the message label, so it comes after all of them.
  OpenLook(dialog);

  gtk_widget_show_all(window);
  const bool applied = gimp_dialog_run(GIMP_DIALOG(window)) == GTK_RESPONSE_OK;
  gtk_widget_destroy(window);
  // The studio's callback writes to a label that went with the window, so the launch is dropped
  // before the event loop can run again.
  dialog.studio.reset();
  if (applied) *choice = dialog.choice;
  return applied;
}

}  // namespace tintora::gimp
