// The viewer of exported joining pages: the 3D model of an assembly
// (AssemblyView), the walk through its joining steps with sub-joinings that
// can be entered and left (JoiningView), and the menu dialog (Dialog).
// Plain browser script on three.js and its add-ons, which the page loads
// first; the page's data files provide the maps and the joining.
(function (global) {
    "use strict";

    var THREE = global.THREE;

    function byId(id) {
        return global.document.getElementById(id);
    }

    // --- AssemblyView ------------------------------------------------------

    function AssemblyView(container, assemblyMap, brepMap) {
        this.container = container;
        this.assemblies = {};
        this.meshes = {};
        this.scene = new THREE.Scene();
        this.scene.background = new THREE.Color(0xf4f4f4);
        this.model = new THREE.Group();
        this.scene.add(this.model);
        this.scene.add(new THREE.AmbientLight(0xffffff, 0.45));
        this.light = new THREE.DirectionalLight(0xffffff, 0.7);
        this.scene.add(this.light);
        this.camera = new THREE.PerspectiveCamera(40, 1, 0.1, 1e7);
        this.renderer = new THREE.WebGLRenderer({ antialias: true, preserveDrawingBuffer: true });
        this.renderer.setPixelRatio(global.devicePixelRatio || 1);
        container.appendChild(this.renderer.domElement);
        this.tweens = [];
        this.rotation = { x: -0.6, z: 0.5 };

        var geometries = {};
        var loader = new THREE.LegacyJSONLoader();
        brepMap.forEach(function (entry) {
            var parsed = loader.parse(JSON.parse(entry.brepJson), "");
            geometries[entry.id] = new THREE.BufferGeometry().fromGeometry(parsed.geometry);
        });
        var self = this;
        assemblyMap.forEach(function (entry) {
            self.assemblies[entry.id] = entry.assembly;
            var geometry = entry.assembly.brepId === undefined ? undefined : geometries[entry.assembly.brepId];
            if (geometry === undefined) {
                return;
            }
            var material = new THREE.MeshPhongMaterial({ color: 0x9aa7b4, side: THREE.DoubleSide });
            var mesh = new THREE.Mesh(geometry, material);
            mesh.matrixAutoUpdate = false;
            mesh.matrix.fromArray(entry.assembly.wcsTransformation);
            mesh.visible = false;
            self.model.add(mesh);
            self.meshes[entry.id] = mesh;
        });
        this.listenToPointer();
        this.resize();
        global.addEventListener("resize", function () { self.resize(); });
    }

    AssemblyView.prototype.resize = function () {
        var width = this.container.clientWidth || global.innerWidth;
        var height = this.container.clientHeight || global.innerHeight;
        this.renderer.setSize(width, height);
        this.camera.aspect = width / height;
        this.camera.updateProjectionMatrix();
    };

    // The ids of an assembly and everything below it.
    AssemblyView.prototype.subtree = function (id, out) {
        out.push(id);
        var assembly = this.assemblies[id];
        var self = this;
        if (assembly !== undefined) {
            assembly.subAssemblyIds.forEach(function (sub) { self.subtree(sub, out); });
        }
        return out;
    };

    // Shows the assemblies named, the highlighted ones in the accent colour.
    AssemblyView.prototype.show = function (ids, highlightedIds, adjustView) {
        var visible = {};
        var highlighted = {};
        var self = this;
        ids.forEach(function (id) { self.subtree(id, []).forEach(function (s) { visible[s] = true; }); });
        highlightedIds.forEach(function (id) { self.subtree(id, []).forEach(function (s) { highlighted[s] = true; }); });
        Object.keys(this.meshes).forEach(function (id) {
            var mesh = self.meshes[id];
            mesh.visible = visible[id] === true;
            mesh.material.color.setHex(highlighted[id] === true ? 0xe07b22 : 0x9aa7b4);
        });
        if (adjustView !== false) {
            this.fit();
        }
    };

    AssemblyView.prototype.fit = function () {
        var box = new THREE.Box3();
        this.model.updateMatrixWorld(true);
        var self = this;
        Object.keys(this.meshes).forEach(function (id) {
            var mesh = self.meshes[id];
            if (mesh.visible) {
                mesh.geometry.computeBoundingBox();
                box.union(mesh.geometry.boundingBox.clone().applyMatrix4(mesh.matrixWorld));
            }
        });
        if (box.isEmpty()) {
            return;
        }
        this.center = box.getCenter(new THREE.Vector3());
        this.radius = Math.max(box.getSize(new THREE.Vector3()).length() / 2, 1e-3);
        this.place();
    };

    AssemblyView.prototype.place = function () {
        if (this.center === undefined) {
            return;
        }
        var distance = this.radius / Math.sin(THREE.Math.degToRad(this.camera.fov / 2)) * 1.1;
        var direction = new THREE.Vector3(0, 0, 1)
            .applyAxisAngle(new THREE.Vector3(1, 0, 0), this.rotation.x)
            .applyAxisAngle(new THREE.Vector3(0, 0, 1), this.rotation.z);
        this.camera.up.set(0, 0, 1);
        this.camera.position.copy(this.center).addScaledVector(direction, distance);
        this.camera.near = distance / 100;
        this.camera.far = distance * 100;
        this.camera.updateProjectionMatrix();
        this.camera.lookAt(this.center);
        this.light.position.copy(this.camera.position);
    };

    // Dragging turns the view around the model.
    AssemblyView.prototype.listenToPointer = function () {
        var self = this;
        var last;
        var element = this.renderer.domElement;
        element.addEventListener("pointerdown", function (event) { last = { x: event.clientX, y: event.clientY }; });
        global.addEventListener("pointerup", function () { last = undefined; });
        element.addEventListener("pointermove", function (event) {
            if (last === undefined) {
                return;
            }
            self.rotation.z -= (event.clientX - last.x) * 0.01;
            self.rotation.x = Math.max(-Math.PI / 2, Math.min(Math.PI / 2, self.rotation.x - (event.clientY - last.y) * 0.01));
            last = { x: event.clientX, y: event.clientY };
            self.place();
        });
    };

    AssemblyView.prototype.animate = function () {
        this.renderer.render(this.scene, this.camera);
    };

    // --- JoiningView -------------------------------------------------------

    function translationMap(translations) {
        var map = {};
        translations.forEach(function (entry) { map[entry.key] = entry.translation; });
        return map;
    }

    // The path into the joining: one level per entered sub-joining, each with
    // its joining and the step shown.
    function JoiningView(assemblyView, joining, translations) {
        this.assemblyView = assemblyView;
        this.texts = translationMap(translations);
        this.levels = [{ joining: joining, step: 0 }];
        this.autoAdjustView = true;
        var self = this;
        var buttons = {
            prevStepButton: function () { self.previousStep(); },
            nextStepButton: function () { self.nextStep(); },
            enterSubJoiningButton: function () { self.enterSubJoining(); },
            leaveSubJoiningButton: function () { self.leaveSubJoining(); },
            toggleStepListButton: function () { self.toggleStepList(); },
        };
        Object.keys(buttons).forEach(function (id) {
            var button = byId(id);
            if (button !== null) {
                button.addEventListener("click", buttons[id]);
            }
        });
        this.stepList = global.document.createElement("ol");
        this.stepList.id = "joiningStepList";
        this.stepList.style.display = "none";
        var container = byId("maindiv") || global.document.body;
        container.appendChild(this.stepList);
        this.fillHelp();
        this.update();
    }

    JoiningView.prototype.level = function () {
        return this.levels[this.levels.length - 1];
    };

    JoiningView.prototype.steps = function () {
        return this.level().joining.joiningSteps;
    };

    // The first entry of the shown step that has a sub-joining.
    JoiningView.prototype.subJoiningEntry = function () {
        var step = this.steps()[this.level().step];
        if (step === undefined) {
            return undefined;
        }
        return step.entries.filter(function (entry) { return entry.subJoining !== undefined; })[0];
    };

    JoiningView.prototype.previousStep = function () {
        if (this.level().step > 0) {
            this.level().step -= 1;
            this.update();
        }
    };

    JoiningView.prototype.nextStep = function () {
        if (this.level().step + 1 < this.steps().length) {
            this.level().step += 1;
            this.update();
        }
    };

    JoiningView.prototype.jumpToStart = function () {
        this.level().step = 0;
        this.update();
    };

    JoiningView.prototype.jumpToEnd = function () {
        this.level().step = Math.max(0, this.steps().length - 1);
        this.update();
    };

    JoiningView.prototype.enterSubJoining = function () {
        var entry = this.subJoiningEntry();
        if (entry !== undefined) {
            this.levels.push({ joining: entry.subJoining, step: 0 });
            this.update();
        }
    };

    JoiningView.prototype.leaveSubJoining = function () {
        if (this.levels.length > 1) {
            this.levels.pop();
            this.update();
        }
    };

    JoiningView.prototype.toggleStepList = function () {
        this.stepList.style.display = this.stepList.style.display === "none" ? "block" : "none";
    };

    // Steps up to the shown one are drawn; the shown step's parts stand out.
    JoiningView.prototype.update = function () {
        var steps = this.steps();
        var index = this.level().step;
        var shown = [];
        var current = [];
        steps.forEach(function (step, i) {
            if (i <= index) {
                step.entries.forEach(function (entry) {
                    shown.push(entry.assembly);
                    if (i === index) {
                        current.push(entry.assembly);
                    }
                });
            }
        });
        this.assemblyView.show(shown, current, this.autoAdjustView);
        this.updateUiElements();
    };

    JoiningView.prototype.updateUiElements = function () {
        var steps = this.steps();
        var index = this.level().step;
        var state = {
            prevStepButton: index > 0,
            nextStepButton: index + 1 < steps.length,
            enterSubJoiningButton: this.subJoiningEntry() !== undefined,
            leaveSubJoiningButton: this.levels.length > 1,
            toggleStepListButton: true,
        };
        var titles = {
            prevStepButton: "previousStep",
            nextStepButton: "nextStep",
            enterSubJoiningButton: "enterSubJoining",
            leaveSubJoiningButton: "leaveSubJoining",
            toggleStepListButton: "toggleStepList",
        };
        var self = this;
        Object.keys(state).forEach(function (id) {
            var button = byId(id);
            if (button !== null) {
                button.disabled = !state[id];
                button.title = self.texts[titles[id]] || "";
            }
        });
        this.stepList.innerHTML = "";
        steps.forEach(function (step, i) {
            var item = global.document.createElement("li");
            item.textContent = step.entries.map(function (entry) { return entry.identifier; }).join(", ")
                + (step.comment === "" ? "" : " – " + step.comment);
            item.className = i === index ? "currentStep" : "";
            item.addEventListener("click", function () { self.level().step = i; self.update(); });
            self.stepList.appendChild(item);
        });
        var body = global.document.body;
        body.setAttribute("data-joining-depth", String(this.levels.length - 1));
        body.setAttribute("data-joining-step", String(index));
    };

    JoiningView.prototype.fillHelp = function () {
        var texts = this.texts;
        var help = {
            prevStepHelpText: "previousStep",
            nextStepHelpText: "nextStep",
            jumpToStartHelpText: "jumpToStart",
            jumpToEndHelpText: "jumpToEnd",
            enterSubJoiningHelpText: "enterSubJoining",
            leaveSubJoiningHelpText: "leaveSubJoining",
            toggleStepListHelpText: "toggleStepList",
            joiningNavigationHeader: "joiningNaviHeader",
            modelMovementHeader: "modelMovementHeader",
            settingsHeader: "settingsHeader",
            aboutHeader: "aboutHeader",
            joiningSource: "createdWithKelo",
        };
        Object.keys(help).forEach(function (id) {
            var element = byId(id);
            if (element !== null && texts[help[id]] !== undefined) {
                element.textContent = texts[help[id]];
            }
        });
        var settings = byId("settingsContent");
        if (settings !== null) {
            var self = this;
            var label = global.document.createElement("label");
            var box = global.document.createElement("input");
            box.type = "checkbox";
            box.checked = true;
            box.addEventListener("change", function () { self.autoAdjustView = box.checked; });
            label.appendChild(box);
            label.appendChild(global.document.createTextNode(" " + (texts.autoAdjustView || "")));
            settings.appendChild(label);
        }
    };

    // --- Dialog ------------------------------------------------------------

    function Dialog(dialogElement, overlayElement) {
        this.dialog = dialogElement;
        this.overlay = overlayElement;
        this.close();
    }

    Dialog.prototype.open = function () {
        this.dialog.style.display = "block";
        this.overlay.style.display = "block";
        this.dialog.focus();
    };

    Dialog.prototype.close = function () {
        this.dialog.style.display = "none";
        this.overlay.style.display = "none";
    };

    // The named button opens the dialog; the overlay and Escape close it.
    Dialog.prototype.setupEventListeners = function (buttonId) {
        var self = this;
        var button = byId(buttonId);
        if (button !== null) {
            button.addEventListener("click", function () { self.open(); });
        }
        this.overlay.addEventListener("click", function () { self.close(); });
        global.document.addEventListener("keydown", function (event) {
            if (event.key === "Escape") {
                self.close();
            }
        });
    };

    global.AssemblyView = AssemblyView;
    global.JoiningView = JoiningView;
    global.Dialog = Dialog;
})(window);
