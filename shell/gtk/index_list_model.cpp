/*
 * Implements GTK's tree model interface with no stored rows, only a count. The callbacks that move
 * or place an iterator go through point_at(), which holds the one bounds check; the others read
 * the index back out of the iterator.
 */
#include "index_list_model.hpp"

namespace norvak::shell::gtk {
namespace {

// The GObject must stay the first member: GLib and the casts here treat a pointer to the instance
// as a pointer to it.
struct IndexListModel {
    GObject parent;
    gint rows;
};

struct IndexListModelClass {
    GObjectClass parent_class;
};

void index_list_model_iface_init(GtkTreeModelIface* iface);

// NOLINTNEXTLINE(cppcoreguidelines-pro-type-cstyle-cast): GLib's type macro.
G_DEFINE_TYPE_WITH_CODE(IndexListModel, index_list_model, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(GTK_TYPE_TREE_MODEL, index_list_model_iface_init))

void index_list_model_class_init(IndexListModelClass*) {}
// GObject hands over zero-filled memory, so the model has no rows until index_list_model_new()
// sets the count.
void index_list_model_init(IndexListModel*) {}

IndexListModel* model_of(GtkTreeModel* model)
{
    return reinterpret_cast<IndexListModel*>(model);
}

// A row's iterator carries its index; the model never changes, so every
// iterator stays valid.
gint index_of(const GtkTreeIter* iter)
{
    return GPOINTER_TO_INT(iter->user_data);
}

// Callers pass indexes unchecked and rely on the refusal here. With 3 rows, stepping on from row 2
// asks for 3 and stepping back from row 0 asks for -1; both return FALSE, which ends GTK's walk.
gboolean point_at(GtkTreeModel* model, GtkTreeIter* iter, gint index)
{
    if (index < 0 || index >= model_of(model)->rows) return FALSE;
    iter->stamp = 1;
    iter->user_data = GINT_TO_POINTER(index);
    return TRUE;
}

// The model has no tree: its rows have no children and no parent. The
// lambdas give GTK plain functions.
void index_list_model_iface_init(GtkTreeModelIface* iface)
{
    iface->get_flags = [](GtkTreeModel*) {
        return static_cast<GtkTreeModelFlags>(GTK_TREE_MODEL_LIST_ONLY | GTK_TREE_MODEL_ITERS_PERSIST);
    };
    iface->get_n_columns = [](GtkTreeModel*) { return 1; };
    iface->get_column_type = [](GtkTreeModel*, gint) { return G_TYPE_INT; };
    iface->get_iter = [](GtkTreeModel* model, GtkTreeIter* iter, GtkTreePath* path) -> gboolean {
        // The depth is tested first: a path such as 2:0 names a child, which no row has, and an
        // empty path has no first index to read.
        return gtk_tree_path_get_depth(path) == 1 && point_at(model, iter, gtk_tree_path_get_indices(path)[0]);
    };
    iface->get_path = [](GtkTreeModel*, GtkTreeIter* iter) {
        return gtk_tree_path_new_from_indices(index_of(iter), -1);
    };
    iface->get_value = [](GtkTreeModel*, GtkTreeIter* iter, gint, GValue* value) {
        // GTK passes the value in unset, so the model must give it the column's type before
        // storing.
        g_value_init(value, G_TYPE_INT);
        g_value_set_int(value, index_of(iter));
    };
    iface->iter_next = [](GtkTreeModel* model, GtkTreeIter* iter) { return point_at(model, iter, index_of(iter) + 1); };
    iface->iter_previous = [](GtkTreeModel* model, GtkTreeIter* iter) {
        return point_at(model, iter, index_of(iter) - 1);
    };
    iface->iter_children = [](GtkTreeModel* model, GtkTreeIter* iter, GtkTreeIter* parent) -> gboolean {
        // A null parent means the top level, so this yields row 0, or FALSE when the model is
        // empty.
        return parent == nullptr && point_at(model, iter, 0);
    };
    iface->iter_has_child = [](GtkTreeModel*, GtkTreeIter*) { return FALSE; };
    iface->iter_n_children = [](GtkTreeModel* model, GtkTreeIter* iter) {
        return iter == nullptr ? model_of(model)->rows : 0;
    };
    iface->iter_nth_child = [](GtkTreeModel* model, GtkTreeIter* iter, GtkTreeIter* parent, gint n) -> gboolean {
        return parent == nullptr && point_at(model, iter, n);
    };
    iface->iter_parent = [](GtkTreeModel*, GtkTreeIter*, GtkTreeIter*) { return FALSE; };
}

} // namespace

// The count is set before the model is handed out, so no view can miss a change and no row signals
// are needed.
GtkTreeModel* index_list_model_new(gint rows)
{
    auto* model = static_cast<IndexListModel*>(g_object_new(index_list_model_get_type(), nullptr));
    model->rows = rows;
    return GTK_TREE_MODEL(model);
}

} // namespace norvak::shell::gtk
