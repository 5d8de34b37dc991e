# The layer map of src/. Every folder belongs to one layer; a file may include
# the headers of its own layer and of the layers its layer uses, directly or
# through them. Layers are listed bottom-up and may use only layers listed
# before them, so the map has no cycle. A file belongs to the layer of its
# longest listed folder.
#
#   quenwick_layer(<name> SUBSYSTEMS <n>... FOLDERS <folder>... [USES <layer>...])
#
# Where the design makes a lower subsystem use a higher one, the knot
# is named here, from the including file or folder to the one header it
# needs:
#
#   quenwick_layer_knot(<file or folder> <header or folder/> "<why>")
#
# cmake/CheckLayerMap.cmake checks every include of src/ against this map;
# `make test` runs it in both builds.

# ---- the simulation library ----

quenwick_layer(foundation SUBSYSTEMS 1
  FOLDERS engine/core engine/resources)

quenwick_layer(archives SUBSYSTEMS 2
  FOLDERS format/archive
  USES foundation)

quenwick_layer(packs SUBSYSTEMS 2
  FOLDERS format/pack
  USES archives)

quenwick_layer(game SUBSYSTEMS 3
  FOLDERS engine/game
  USES packs)

# Render data needs the game data model for surface material ids.
quenwick_layer(render_data SUBSYSTEMS 5
  FOLDERS engine/core/vertex_attribute engine/rendering
  USES foundation game)

quenwick_layer(asset_readers SUBSYSTEMS 4
  FOLDERS format/assets
  USES packs game render_data)

# Built before the static solids, whose corpora it collides with.
quenwick_layer(physics SUBSYSTEMS 7
  FOLDERS engine/physics
  USES render_data)

quenwick_layer(static_solids SUBSYSTEMS 6
  FOLDERS engine/scene/solid engine/scene/sound engine/scene/static_scene format/static_solid
  USES asset_readers physics)

# The installed-pack asset repository answers its queries through the asset
# readers and drives the static-solid loading.
quenwick_layer(asset_repository SUBSYSTEMS 2
  FOLDERS format/pack/installed
  USES static_solids)

quenwick_layer(scene SUBSYSTEMS 8
  FOLDERS engine/scene engine/scene/mobil engine/scene/vehicle
  USES asset_repository)

# The race rules belong to the game data model, yet they hear the static
# scene's checkpoint triggers and act on the car.
quenwick_layer(race SUBSYSTEMS 3
  FOLDERS engine/game/race
  USES scene)

quenwick_layer(cameras SUBSYSTEMS 9
  FOLDERS engine/camera format/camera vantorel/camera
  USES packs)

quenwick_layer(replay SUBSYSTEMS 10
  FOLDERS format/replay simulation/control simulation/replay
  USES race)

# The runtime with the routing files of simulation/backends, and the public
# backend, finish-time, result and GPU diagnostics records that its runs
# take, produce and read.
quenwick_layer(runtime SUBSYSTEMS 11
  FOLDERS simulation simulation/runtime simulation/backends simulation/backends/reference
    simulation/backends/batched simulation/backends/speculative_ticking vantorel/finish_time vantorel/result
    vantorel/simulation
  USES replay)

quenwick_layer(optimized_cpu SUBSYSTEMS 12 13
  FOLDERS simulation/backends/optimized_cpu
  USES runtime)

quenwick_layer(gpu_layouts SUBSYSTEMS 14
  FOLDERS simulation/backends/cuda
  USES runtime)

quenwick_layer(validation SUBSYSTEMS 15
  FOLDERS validation validation/api validation/evaluation validation/planning vantorel
  USES optimized_cpu gpu_layouts cameras)

# ---- the debug worker and the main program ----

quenwick_layer(debug_worker SUBSYSTEMS 16
  FOLDERS debug_worker
  USES validation)

quenwick_layer(search SUBSYSTEMS 17 18
  FOLDERS search
  USES debug_worker)

quenwick_layer(gpu_execution SUBSYSTEMS 19
  FOLDERS simulation/backends/cuda/execution simulation/backends/cuda/kernels
  USES gpu_layouts search)

quenwick_layer(app SUBSYSTEMS 20 21
  FOLDERS app
  USES search)

quenwick_layer(viewer SUBSYSTEMS 22 23 24
  FOLDERS viewer
  USES app)

quenwick_layer(user_interface SUBSYSTEMS 25 26
  FOLDERS qml resources
  USES viewer)

# ---- knots: where a lower layer uses a higher one ----

# The pack reader grows its buffers with the asset readers' byte-buffer growth.
quenwick_layer_knot(format/pack/CPlugFilePack.cpp format/assets/ByteBufferGrowth.h
  "the pack reader grows its byte buffers as the asset readers do")
quenwick_layer_knot(format/pack/PackInflate.cpp format/assets/ByteBufferGrowth.h
  "the pack reader grows its byte buffers as the asset readers do")

# Plug trees carry their collision surfaces; the physics defines them.
quenwick_layer_knot(engine/rendering/tree engine/physics/surface/CPlugSurface.h
  "a tree node links to its collision surface")
quenwick_layer_knot(engine/rendering/tree engine/physics/surface/CPlugSurfaceGeom.h
  "tree optimisation moves surface geometry")
quenwick_layer_knot(engine/rendering/tree engine/physics/surface/GmSurfMesh.h
  "tree optimisation merges surface meshes")

# The block-info construction builds scene mobils with their item properties
# and static-solid asset keys.
quenwick_layer_knot(format/assets/block_info engine/scene/mobil/CSceneMobil.h
  "block infos hold their mobils")
quenwick_layer_knot(format/assets/block_info engine/physics/world/CHmsItemFlagWords.h
  "a block's mobil takes the item properties its file stores as flag words")
quenwick_layer_knot(format/assets/block_info format/static_solid/
  "mobils name their static-solid assets by key; external mobil files are read through the static-solid body reader")

# Blocks and block infos hold scene mobils; the map's application hands
# them to the static scene through an interface of its own.
quenwick_layer_knot(engine/game/block/BlockMobilRef.h engine/scene/mobil/CSceneMobil.h
  "blocks and block infos hold their scene mobils")

# The physics is built before the static solids, yet items hold solids and
# sound sources hold sounds (both static-solid classes).
quenwick_layer_knot(engine/physics engine/scene/solid/CPlugSolid.h
  "a physics item binds a solid and reads its collision tree")
quenwick_layer_knot(engine/physics engine/scene/sound/CPlugSound.h
  "a sound source holds its sound")

# The static scene reads the mobils of placed blocks and attaches its
# checkpoint triggers' items to mobils.
quenwick_layer_knot(engine/scene/static_scene engine/scene/mobil/CSceneMobil.h
  "static models come from mobils, and a checkpoint trigger's item is attached to one")
quenwick_layer_knot(engine/scene/static_scene engine/scene/mobil/CSceneObjectLink.h
  "a checkpoint trigger stands where its link under the block's main mobil puts it")
quenwick_layer_knot(format/static_solid engine/scene/mobil/CSceneMobil.h
  "the loading seeds its names from the placed mobils")
quenwick_layer_knot(format/static_solid engine/scene/mobil/CSceneObjectLink.h
  "the scene building resolves the solids of mobils linked under other mobils")

# The runtime uses the optimized backend's caches, math-path choice and
# compiled forces, and the GPU layouts for its session's GPU preparation.
foreach(folder simulation/runtime simulation/backends)
  foreach(header OptimizedCpuBinary32Math.h OptimizedCpuStaticSurfaceTransformCache.h OptimizedCpuVehicleForces.h)
    quenwick_layer_knot(${folder} simulation/backends/optimized_cpu/${header}
      "the runtime steps and clones on the optimized CPU path")
  endforeach()
  foreach(header CudaSceneLayout.h CudaStateLayout.h CudaStaticConfiguration.h)
    quenwick_layer_knot(${folder} simulation/backends/cuda/${header}
      "the session packs its map and car for the GPU")
  endforeach()
endforeach()

# The session builds the sandbox's render scene, a public record of the
# library's door, when it installs a map's static scene.
quenwick_layer_knot(simulation/runtime vantorel/experimental/PhysicsSandboxRenderScene.h
  "the session builds the render scene that the sandbox hands out")

# Knots that are definitions rather than includes, which this map cannot
# check: the corpus members that register a corpus with items and zones are
# defined with the runtime's vehicle body (simulation/runtime), the
# optimized physics steps of CHmsZoneDynamic with the optimized backend, and
# the GPU device query (QueryCompiledCudaRuntimeDiagnostics) with the GPU
# execution (simulation/backends/cuda/execution).
