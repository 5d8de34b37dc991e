# The layer map. Every folder belongs to one layer, and no folder of a
# layer sits inside a folder of another. A file may include the headers of
# its own layer and of the layers its layer uses, directly or through them;
# layers are listed bottom-up and may use only layers listed before them, so
# the map has no cycle. Folders are spelled as includes spell them: under
# src/, or `vantorel` for the public headers under include/.
#
#   quenwick_layer(<name> SUBSYSTEMS <n>... FOLDERS <folder>... [USES <layer>...] [LINKS <layer>...])
#
# USES is what a layer includes and links; LINKS adds layers it only links
# (a program over the public headers links the library that defines them).
# Each layer of the simulation library is a static library of its own,
# vantorel_<layer> (and vantorel_<layer>_debug), that links the layers it
# uses (cmake/VantorelLibrary.cmake).
#
# Where the design makes a lower subsystem use a higher one, the knot
# is named, from the including file or folder to the one header it needs:
#
#   quenwick_layer_knot(<file or folder> <header> "<why>")
#
# The knots are listed at the end. `make test` checks every include against this map
# (cmake/CheckLayerMap.cmake) and every library's undefined symbols against
# what its layer links (cmake/CheckLinkMap.sh).

# ---- the public headers ----

# Declarations only: they include nothing of src/, so every layer may build
# and read the public records. What they declare is defined above (the race
# cameras, the runtime, the validation API); the link check keeps each call
# to a definition where the map allows it.
quenwick_layer(public_headers SUBSYSTEMS 15
  FOLDERS vantorel)

# ---- the simulation library ----

quenwick_layer(foundation SUBSYSTEMS 1
  FOLDERS engine/core engine/resources
  USES public_headers)

quenwick_layer(archives SUBSYSTEMS 2
  FOLDERS format/archive
  USES foundation)

quenwick_layer(packs SUBSYSTEMS 2
  FOLDERS format/pack
  USES archives)

quenwick_layer(render_data SUBSYSTEMS 5
  FOLDERS engine/rendering
  USES foundation)

# Solids and sounds are resources over plug trees; the physics binds them.
quenwick_layer(solids SUBSYSTEMS 6
  FOLDERS engine/solid engine/sound
  USES render_data)

quenwick_layer(physics SUBSYSTEMS 7
  FOLDERS engine/physics
  USES solids)

# Scene objects and mobils, with their physics items.
quenwick_layer(scene SUBSYSTEMS 8
  FOLDERS engine/scene
  USES physics)

# The map's blocks hold mobils and the challenge creates them.
quenwick_layer(game SUBSYSTEMS 3
  FOLDERS engine/game
  USES scene)

# The block-info construction builds mobils with their item properties.
quenwick_layer(asset_readers SUBSYSTEMS 4
  FOLDERS format/assets
  USES packs game)

quenwick_layer(static_solids SUBSYSTEMS 6
  FOLDERS engine/static_scene format/static_solid
  USES asset_readers)

# The installed-pack asset repository answers its queries through the asset
# readers and drives the static-solid loading.
quenwick_layer(asset_repository SUBSYSTEMS 2
  FOLDERS format/asset_repository
  USES static_solids)

quenwick_layer(vehicle SUBSYSTEMS 8
  FOLDERS engine/vehicle
  USES game)

# The race rules hear the static scene's checkpoint triggers and act on the car.
quenwick_layer(race SUBSYSTEMS 3
  FOLDERS engine/race
  USES vehicle static_solids)

quenwick_layer(cameras SUBSYSTEMS 9
  FOLDERS engine/camera format/camera
  USES packs)

quenwick_layer(replay SUBSYSTEMS 10
  FOLDERS format/replay simulation/control simulation/replay
  USES race)

# The compiled vehicle forces read the car's tuning curves; the static-scene
# structures read the physics below it.
quenwick_layer(optimized_cpu SUBSYSTEMS 12 13
  FOLDERS simulation/optimized_cpu
  USES vehicle)

# The search's own arithmetic, written once for the host and the device: the
# mutations' random draws, the five mutators and their records, the targets'
# measures, the condition programs' machine and what each value code makes of
# the car. The CPU search includes these headers only (not the engine below
# them); the kernels run the same code on the device, and the GPU records are
# its mutator records and carry its value codes.
quenwick_layer(search_arithmetic SUBSYSTEMS 17 18
  FOLDERS simulation/search_arithmetic
  USES foundation)

# The GPU records flatten the static scene (models, plug trees, surfaces),
# embed the race and car records and flatten control ticks; what comes from
# the runtime's own records is converted in the runtime.
quenwick_layer(gpu_layouts SUBSYSTEMS 14
  FOLDERS simulation/gpu_layouts
  USES replay search_arithmetic)

# The GPU kernels' device code over the GPU records, written once for the
# host and the device; the runtime carries what the CUDA compiler makes of it.
quenwick_layer(gpu_kernels SUBSYSTEMS 19
  FOLDERS simulation/gpu_kernels
  USES gpu_layouts search_arithmetic)

quenwick_layer(runtime SUBSYSTEMS 11
  FOLDERS simulation/runtime simulation/backends
  USES replay optimized_cpu gpu_layouts gpu_kernels)

quenwick_layer(validation SUBSYSTEMS 15
  FOLDERS validation
  USES runtime asset_repository cameras)

# ---- the programs, over the public headers ----

quenwick_layer(inputs SUBSYSTEMS 16
  FOLDERS inputs
  USES public_headers)

quenwick_layer(debug_worker SUBSYSTEMS 16
  FOLDERS debug_worker
  USES inputs
  LINKS validation)

quenwick_layer(search SUBSYSTEMS 17 18
  FOLDERS search
  USES inputs
  INCLUDES search_arithmetic
  LINKS validation)

# The application's folders are listed one by one: its start-up is a layer
# of its own, at the top.
quenwick_layer(app SUBSYSTEMS 20 21
  FOLDERS app/settings app/configuration app/controller app/validation app/worker app/extraction
    app/discovery app/dialogs app/text app/wheel app/results app/targets app/records
    app/run
  USES search)

quenwick_layer(viewer SUBSYSTEMS 22 23 24
  FOLDERS viewer
  USES app)

quenwick_layer(user_interface SUBSYSTEMS 25 26
  FOLDERS qml resources
  USES viewer)

# The window program: it creates the viewer, couples it to the search
# controller, registers the item types for QML and loads the QML module.
quenwick_layer(startup SUBSYSTEMS 20
  FOLDERS app/startup
  USES viewer
  LINKS user_interface)

# ---- knots ----

# None: no lower subsystem needs a higher one.
